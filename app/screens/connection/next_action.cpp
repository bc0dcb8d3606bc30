/*
 * Chooses the main button's step, then derives whether it can be pressed and whether a separate
 * disconnect button is needed. The choice is a chain of ordered tests, split by whether access has
 * ended. Disconnect remains for a session in place that matched no earlier test.
 */
#include "screens/connection/next_action.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

using Step = NextAction::Step;

struct Choice
{
    QString label;
    Step step;
};

Choice choose(const VpnModelState &state, qint64 now)
{
    const bool accessEnded = state.accessEnded(now);
    const bool engaged = state.canDisconnect();
    const bool killSwitchOn = state.killSwitch == true;
    if (!accessEnded) {
        // Comes before the switch test, so an unverified tunnel is checked again before a location
        // change is offered.
        if (state.tunnelUp && state.phase == VpnPhase::blocked)
            return {u"Check protection"_s, Step::checkProtection};
        if (state.switchSelected(now))
            return {u"Switch location"_s, Step::switchLocation};
        if (!engaged && killSwitchOn)
            return state.canRetryWithKillSwitch(now) ? Choice{u"Reconnect"_s, Step::connect}
                                                     : Choice{u"Open Settings"_s, Step::openSettings};
        if (!engaged)
            return {u"Connect"_s, Step::connect};
    } else if (!engaged) {
        if (killSwitchOn)
            return {u"Open Settings"_s, Step::openSettings};
        if (state.accessIssue(now) == VpnAccessIssue::removed)
            return {u"Register and connect"_s, Step::connect};
        return {u"Refresh access"_s, Step::refreshAccess};
    }
    return {u"Disconnect"_s, Step::disconnect};
}

} // namespace

NextAction NextAction::of(const VpnModelState &state, qint64 now)
{
    Choice choice = choose(state, now);
    NextAction next;
    // A running verification disables only the check step, so disconnecting remains possible
    // meanwhile.
    next.enabled = !state.busy && !(choice.step == Step::checkProtection && state.verifying);
    // Left out when the main button itself disconnects, which avoids two buttons for one action.
    next.secondDisconnect = state.canDisconnect() && choice.step != Step::disconnect;
    next.label = std::move(choice.label);
    next.step = choice.step;
    return next;
}

} // namespace kavri
