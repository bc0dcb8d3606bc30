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

} // namespace kavri
