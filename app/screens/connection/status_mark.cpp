/*
 * Derives the indicator, check mark and colour from one state; being protected outranks the
 * conditions for the error colour.
 */
#include "screens/connection/status_mark.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

bool stepRunning(VpnPhase phase)
{
    return phase == VpnPhase::authorizing || phase == VpnPhase::connecting || phase == VpnPhase::verifying ||
        phase == VpnPhase::reconnecting;
}

} // namespace

QString StatusMark::colorRole() const
{
    switch (color) {
    case Color::primary:
        return u"primary"_s;
    case Color::error:
        return u"error"_s;
    case Color::onSurfaceVariant:
        break;
    }
    return u"onSurfaceVariant"_s;
}

StatusMark StatusMark::of(const VpnModelState &state, qint64 now)
{
    StatusMark mark;
    // Both parts are needed: a busy action outside these phases shows no indicator.
    mark.busyIndicator = state.busy && stepRunning(state.phase);
    mark.checkMark = state.isProtected(now);
    // A kill switch of unknown state does not cause the error colour by itself.
    if (mark.checkMark)
        mark.color = Color::primary;
    else if (state.phase == VpnPhase::blocked || state.accessEnded(now) ||
             (!state.tunnelUp && state.killSwitch == true))
        mark.color = Color::error;
    return mark;
}

} // namespace kavri
