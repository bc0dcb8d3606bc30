/*
 * Picks the status card's title and sentence by testing the state in a fixed order and returning
 * at the first match. Ended access comes before protection, protection before the connection
 * steps, and those before the kill switch and the remaining phases. Helpers word the situations
 * that have several variants. The firewall flags can be unknown, so they are compared with true
 * and false explicitly and an unknown value matches neither.
 */
#include "screens/connection/connection_status.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// Where a protected connection goes.
QString protectedLocation(const VpnModelState &state)
{
    return state.locationName(state.shownRegion());
}

ConnectionStatus accessEnded(VpnAccessIssue issue)
{
    switch (issue) {
    case VpnAccessIssue::expired:
        return {u"Session expired"_s, u"Your VPN session has ended. Check your access before connecting again."_s};
    case VpnAccessIssue::exhausted:
        return {u"Data allowance used up"_s, u"Check your access for an updated allowance."_s};
    case VpnAccessIssue::removed:
        return {u"Device removed"_s, u"This device\u2019s VPN access was revoked."_s};
    case VpnAccessIssue::unavailable:
        // Leaves the switch for the return below, which also gives the function a result on every
        // path.
        break;
    }
    return {u"VPN access unavailable"_s, u"Check for an update to your device\u2019s access."_s};
}

ConnectionStatus protectedStatus(const VpnModelState &state)
{
    const QString title = u"You\u2019re protected"_s;
    // App routing outranks excluded networks: with routing active and bypass networks set, the
    // message speaks of the apps only.
    if (state.appRouting == AppRoutingState::active)
        return {title, u"Selected apps can use your normal connection for IPv4 TCP."_s};
    if (state.appRouting == AppRoutingState::paused)
        return {title, u"App bypass is paused. Reconnect to apply it."_s};
    if (state.splitProtection == true && !state.bypassNetworks.isEmpty())
        return {title, u"Excluded IP addresses use your normal connection."_s};
    return {title, u"Your VPN connection to "_s + protectedLocation(state) + u" is verified."_s};
}

ConnectionStatus reconnecting(const VpnModelState &state)
{
    const QString title = u"Reconnecting"_s;
    if (state.splitProtection == true)
        return {title, u"Protected traffic stays blocked while Kavri VPN reconnects."_s};
    if (state.killSwitch == true)
        return {title, u"The kill switch blocks internet access while Kavri VPN reconnects."_s};
    // Both flags must be known to be off before the message speaks of the normal connection. With
    // split protection off and the kill switch unknown, the last sentence is used instead.
    if (state.splitProtection == false && state.killSwitch == false)
        return {title, u"Traffic may use your normal connection while Kavri VPN reconnects."_s};
    return {title, u"Kavri VPN is checking the tunnel. Firewall status is unknown."_s};
}

} // namespace

ConnectionStatus ConnectionStatus::of(const VpnModelState &state, qint64 now)
{
    // Tested first, so an access issue is reported whatever the phase or tunnel says.
    if (const auto issue = state.accessIssue(now))
        return accessEnded(*issue);
    if (state.isProtected(now))
        return protectedStatus(state);
    switch (state.phase) {
    case VpnPhase::authorizing:
        return {u"Preparing your connection"_s, u"Connecting to "_s + state.regionName() + u"."_s};
    case VpnPhase::connecting:
        return {u"Connecting"_s, u"Starting the tunnel to "_s + state.regionName() + u"."_s};
    case VpnPhase::reconnecting:
        return reconnecting(state);
    default:
        break;
    }
    // The three phases above have already returned, so this covers the others, including verifying
    // with the tunnel down. Unknown split protection does not match.
    if (!state.tunnelUp && state.killSwitch == true && state.splitProtection == false)
        return {u"Internet blocked"_s,
                u"The persistent kill switch is on. Reconnect or open Settings to allow direct access."_s};
    if (state.phase == VpnPhase::verifying || state.phase == VpnPhase::connected)
        return {u"Checking protection"_s, u"Kavri VPN is verifying the VPN connection."_s};
    // The advice to disconnect is given only where the state allows disconnecting.
    if (state.phase == VpnPhase::blocked)
        return state.canDisconnect()
            ? ConnectionStatus{u"Protection unverified"_s, u"Check the connection again or disconnect."_s}
            : ConnectionStatus{u"Connection needs attention"_s, u"Try connecting again."_s};
    if (!state.deviceId)
        return {u"Disconnected"_s,
                u"Choose a location and select Connect. Kavri VPN registers this device automatically."_s};
    return {u"Disconnected"_s, u"Connect to "_s + state.regionName() + u" to start using the VPN."_s};
}

} // namespace kavri
