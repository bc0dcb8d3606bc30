#pragma once

#include <QString>

#include <optional>

namespace kavri {

// What the tray icon shows. The names travel on the tray channel and are spelled as the host
// reads them.
enum class TrayState { active, killSwitchBlocking, offline, unverified, connecting, inactive };

QString trayStateName(TrayState state);

// One system notification the host is asked to show. `settings`: the user fixes the matter on
// the Settings page, which a click on the notification then opens.
struct TrayNotice
{
    QString title;
    QString message;
    bool settings = false;

    friend bool operator==(const TrayNotice &, const TrayNotice &) = default;
};

// The tray menu's entries above its fixed ones: "Connect" or "Disconnect", and the location.
struct TrayActions
{
    QString action; // "connect" or "disconnect", the names of the host's calls back; empty: none
    bool enabled = false;
    QString location;

    friend bool operator==(const TrayActions &, const TrayActions &) = default;
};

} // namespace kavri
