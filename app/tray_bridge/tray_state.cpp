/*
 * Gives each tray state its fixed string for the tray channel; changing one here breaks the match
 * with the host.
 */
#include "tray_bridge/tray_state.h"

namespace kavri {

QString trayStateName(TrayState state)
{
    switch (state) {
    case TrayState::active:
        return QStringLiteral("active");
    case TrayState::killSwitchBlocking:
        return QStringLiteral("killSwitchBlocking");
    case TrayState::offline:
        return QStringLiteral("offline");
    case TrayState::unverified:
        return QStringLiteral("unverified");
    case TrayState::connecting:
        return QStringLiteral("connecting");
    // Leaves the switch, so a value outside the enumerators also yields "inactive".
    case TrayState::inactive:
        break;
    }
    return QStringLiteral("inactive");
}

} // namespace kavri
