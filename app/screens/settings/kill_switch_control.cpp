/*
 * Derives the kill switch row from the model state and the protection flag. The switch value is
 * optional: while it is missing, the row offers a retry instead of a usable toggle.
 */
#include "screens/settings/kill_switch_control.h"

#include "core/platform.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// The order of the tests matters: a missing value must return first, because the value is
// dereferenced further down.
QString killSwitchLine(const VpnModelState &state, bool isProtected)
{
    if (!state.killSwitch)
        return platformText(runningSystem, PlatformText::FirewallStatusUnavailable);
    if (state.splitProtection == true)
        return u"Split tunneling has its own protection. Disconnect to change this setting."_s;
    if (*state.killSwitch)
        return u"Blocks traffic outside the VPN, even after you disconnect."_s;
    if (isProtected)
        return u"Keep traffic blocked outside the VPN if the connection stops."_s;
    return u"Connect to the VPN before turning on the kill switch."_s;
}

} // namespace

KillSwitchControl killSwitchControl(const VpnModelState &state, bool isProtected)
{
    const bool known = state.killSwitch.has_value();
    KillSwitchControl control;
    // An empty optional compares unequal to true, so an unknown status shows as off.
    control.on = state.killSwitch == true;
    // Turning it off is always allowed; turning it on only while the connection is verified.
    control.enabled = !state.busy && known && state.splitProtection != true && (control.on || isProtected);
    control.line = killSwitchLine(state, isProtected);
    control.retryShown = !known;
    // While the model is busy the retry stays visible but cannot be pressed.
    control.retryEnabled = !known && !state.busy;
    return control;
}

} // namespace kavri
