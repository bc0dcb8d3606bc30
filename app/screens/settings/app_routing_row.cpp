/*
 * Derives the app split tunneling row, and whether app bypass may be switched on, from the model
 * state alone, keeping nothing between calls.
 */
#include "screens/settings/app_routing_row.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

QString appRoutingLine(const VpnModelState &state)
{
    switch (state.appRouting) {
    case AppRoutingState::active:
        return u"IPv4 TCP bypass active"_s;
    case AppRoutingState::paused:
        return u"Bypass paused · Reconnect to apply"_s;
    case AppRoutingState::ready:
        // With three chosen paths and bypass in use this reads "3 selected · Applies on connect".
        return state.useAppBypass()
            ? QString::number(state.appSplit.paths().size()) + u" selected · Applies on connect"_s
            : u"Off"_s;
    case AppRoutingState::unavailable:
        return u"Routing driver unavailable"_s;
    // Leaves the switch for the empty line below; the row is hidden in this state.
    case AppRoutingState::disabled:
        break;
    }
    return {};
}

} // namespace

AppRoutingRow appRoutingRow(const VpnModelState &state)
{
    AppRoutingRow row;
    row.shown = state.appRouting != AppRoutingState::disabled;
    row.enabled = row.shown && state.canEditBypass();
    row.line = appRoutingLine(state);
    return row;
}

bool appBypassRoutingReady(const VpnModelState &state)
{
    return state.appRouting == AppRoutingState::ready && state.bypassNetworks.isEmpty();
}

} // namespace kavri
