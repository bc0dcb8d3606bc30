#pragma once

#include "channel/channel_value.h"
#include "tray_menu.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace kavri {

// The three pictures the notification-area icon can show.
enum class TrayIconKind { active, inactive, attention };

// What the icon looks like at rest: the picture and its tooltip.
struct TrayPresentation
{
    TrayIconKind icon = TrayIconKind::inactive;
    QString tooltip;

    friend bool operator==(const TrayPresentation &, const TrayPresentation &) = default;
};

// A system notification asked for by an "update".
struct TrayNotification
{
    QString title;
    QString message;
    // Information for the "active" state, a warning for every other one.
    bool warning = true;
    // Clicking it opens the Settings page rather than the Connection page.
    bool settings = false;

    friend bool operator==(const TrayNotification &, const TrayNotification &) = default;
};

// Everything one "update" changes.
struct TrayUpdate
{
    TrayPresentation presentation;
    std::optional<TrayNotification> notification;
    TrayMenuState menu;

    friend bool operator==(const TrayUpdate &, const TrayUpdate &) = default;
};

// Longest title and text a notification carries, in UTF-16 code units.
inline constexpr qsizetype notificationTitleLimit = 63;
inline constexpr qsizetype notificationMessageLimit = 255;
// Longest location name the menu shows.
inline constexpr qsizetype menuLocationLimit = 64;

// Shown from start-up until the app's first "update".
TrayPresentation placeholderPresentation();

// The picture and tooltip for a state name (compared exactly) and the kill switch.
TrayPresentation presentationFor(const QString &state, bool killSwitch);

// Reads an "update" argument: none when it is not a map. Missing or mistyped keys read as an
// empty text and false; a notification needs both a title and a message; the menu's action is
// "connect" or "disconnect", anything else none.
std::optional<TrayUpdate> readTrayUpdate(const ChannelValue &argument);

// The text under `key`, or empty when the key is missing or not a text.
QString textField(const ChannelValue &map, QStringView key);
// The truth value under `key`, or false when the key is missing or not a truth value.
bool flagField(const ChannelValue &map, QStringView key);

// The first `limit` code units of `text`, never ending inside a surrogate pair.
QString cutToCodeUnits(const QString &text, qsizetype limit);

} // namespace kavri

Q_DECLARE_METATYPE(kavri::TrayNotification)
