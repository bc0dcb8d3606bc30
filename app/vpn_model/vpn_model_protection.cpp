// The kill switch, split tunnelling status, app routing, and the two bypass selections.
#include "vpn_model/vpn_model.h"

#include "vpn_model/flow_support.h"
#include "vpn_model/friendly.h"
#include "vpn_model/split_networks.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

const QString cannotApplyAppSplit = u"App bypass settings cannot be applied."_s;

} // namespace

QCoro::Task<VpnModel::TunnelStatusReadings> VpnModel::readTunnelStatuses()
{
    // The tunnel service's states are the device's, not the session's. Three readings of one
    // service that do not depend on each other: all three are asked at once.
    // Its callers guard it: nothing of the model is touched here after a wait.
    QCoro::Task<Outcome<bool>> killSwitch = outcomeOf(onTunnel(m_tunnel->killSwitchStatus()));
    QCoro::Task<Outcome<bool>> splitProtection = outcomeOf(onTunnel(m_tunnel->splitStatus()));
    QCoro::Task<Outcome<AppRoutingState>> routing = outcomeOf(onTunnel(m_tunnel->appRoutingStatus()));
    // The tasks are already running, so this order of waiting does not make them sequential. Each
    // failure is held in its own outcome, and one failed reading does not lose the other two.
    Outcome<bool> killSwitchRead = co_await std::move(killSwitch);
    Outcome<bool> splitRead = co_await std::move(splitProtection);
    Outcome<AppRoutingState> routingRead = co_await std::move(routing);
    co_return TunnelStatusReadings{.killSwitch = std::move(killSwitchRead),
                                   .splitProtection = std::move(splitRead),
                                   .routing = std::move(routingRead)};
}

// Reads all three statuses, not just the kill switch. A failed switch or split reading is stored
// as unset, which equals neither true nor false: canEditBypass() then refuses, and tests for `==
// true` do not hold.
QCoro::Task<> VpnModel::readKillSwitch()
{
    const FlowGuard guard = m_flows.lifeGuard();
    TunnelStatusReadings read = co_await guard(readTunnelStatuses());
    m_state.killSwitch = read.killSwitch.succeeded() ? std::optional(read.killSwitch.take()) : std::nullopt;
    m_state.splitProtection =
        read.splitProtection.succeeded() ? std::optional(read.splitProtection.take()) : std::nullopt;
    // Must follow the split protection assignment: when the routing reading failed,
    // takeAppRouting() uses that value to choose between paused and disabled.
    takeAppRouting(std::move(read.routing));
    notifyListeners();
}

// Gives the same three readings as text and stores none of them in the model's state. A failed
// reading becomes a friendly error text in its own entry, so the list keeps its three entries.
QCoro::Task<QList<TunnelStatusAnswer>> VpnModel::tunnelStatusAnswers()
{
    const FlowGuard guard = m_flows.lifeGuard();
    const auto answer = [](TunnelCommand command, auto &outcome, auto word) {
        return TunnelStatusAnswer{tunnelCommandName(command),
                                  outcome.succeeded() ? word(outcome.take()) : friendly(outcome.failure())};
    };
    TunnelStatusReadings read = co_await guard(readTunnelStatuses());
    co_return QList<TunnelStatusAnswer>{
        answer(TunnelCommand::KillSwitchStatus, read.killSwitch, killSwitchAnswer),
        answer(TunnelCommand::SplitStatus, read.splitProtection, splitAnswer),
        answer(TunnelCommand::AppRoutingStatus, read.routing, appRoutingStateName),
    };
}

QCoro::Task<> VpnModel::readAppRouting()
{
    const FlowGuard guard = m_flows.lifeGuard();
    // Reads the routing alone, so a failure is judged by the split protection stored earlier.
    // Listeners are not notified here.
    takeAppRouting(co_await guard(outcomeOf(onTunnel(m_tunnel->appRoutingStatus()))));
}

// Stores a successful reading as it is. After a failure, routing that was active or paused counts
// as paused while split protection is known to be on, and repeated failures keep it there. From
// ready, or with protection off or unknown, a failure gives disabled.
void VpnModel::takeAppRouting(Outcome<AppRoutingState> routing)
{
    if (routing.succeeded()) {
        m_state.appRouting = routing.take();
        return;
    }
    const bool wasApplied =
        m_state.appRouting == AppRoutingState::active || m_state.appRouting == AppRoutingState::paused;
    m_state.appRouting =
        wasApplied && m_state.splitProtection == true ? AppRoutingState::paused : AppRoutingState::disabled;
}

QCoro::Task<> VpnModel::changeKillSwitchWork(bool on)
{
    if (m_state.splitProtection == true)
        throw AccountError(u"Disconnect to change split tunneling protection."_s);
    // Only turning the switch on needs a verified tunnel; it can be turned off without one.
    if (on && !isProtected())
        throw AccountError(u"Connect and wait for VPN verification before enabling the kill switch."_s);
    const FlowGuard guard = m_flows.epochGuard();
    Outcome<bool> changed = co_await guard(outcomeOf(onTunnel(m_tunnel->setKillSwitch(on))));
    if (!changed.succeeded()) {
        // A failed change may leave the device in either state, so the statuses are read again
        // before the failure is passed on. The take() below raises the original error, so the
        // assignment after this block is reached only on success.
        co_await guard(readKillSwitch());
        changed.take();
    }
    m_state.killSwitch = changed.take();
    // While the switch was on without a tunnel, the account service was out of reach. Now that it
    // is off, the account data can be read again.
    if (!on && !m_state.tunnelUp)
        co_await guard(refresh());
}

QCoro::Task<> VpnModel::saveBypassWork(QString text)
{
    // Text that cannot be parsed fails before anything is stored. An empty list is accepted even
    // with app bypass in use, since it only removes IP rules.
    const QStringList networks = parseBypassNetworks(text);
    if (!networks.isEmpty() && m_state.useAppBypass())
        throw AccountError(u"Turn off app bypass before saving IP bypass rules."_s);
    const FlowGuard guard = m_flows.epochGuard();
    co_await guard(stored(storage::saveBypass, networks.join(QLatin1Char(','))));
    // Set after the save has succeeded, so a failed save keeps the previous list in use.
    m_state.bypassNetworks = networks;
}

QCoro::Task<> VpnModel::saveAppSplit(AppSplitSettings settings)
{
    if (m_state.appRouting == AppRoutingState::disabled || !m_state.canEditBypass())
        throw AccountError(cannotApplyAppSplit);
    // Enabling asks for more than disabling: routing must be ready, no IP bypass may be saved, and
    // at least one path must be chosen. With routing paused, for example, settings that are off
    // pass both checks, while enabled ones are refused here.
    if (settings.enabled() &&
        (m_state.appRouting != AppRoutingState::ready || !m_state.bypassNetworks.isEmpty() ||
         settings.paths().isEmpty()))
        throw AccountError(cannotApplyAppSplit);
    const FlowGuard guard = m_flows.epochGuard();
    // Raised only after the checks, because canEditBypass() is false while `busy` is set.
    const RaisedFlag busy(*this, &VpnModelState::busy);
    notifyListeners();
    co_await guard(stored(storage::saveApplications, settings.encode()));
    m_state.appSplit = settings;
}

QCoro::Task<VpnModel::BypassPreferences> VpnModel::readBypassPreferences()
{
    // Two runs of the helper that do not depend on each other: both at once.
    QCoro::Task<Outcome<std::optional<QString>>> networksRead = outcomeOf(stored(storage::loadBypass));
    QCoro::Task<Outcome<std::optional<QString>>> applicationsRead = outcomeOf(stored(storage::loadApplications));
    Outcome<std::optional<QString>> networks = co_await std::move(networksRead);
    Outcome<std::optional<QString>> applications = co_await std::move(applicationsRead);
    co_return BypassPreferences{.networks = std::move(networks), .applications = std::move(applications)};
}

void VpnModel::takeBypassPreferences(BypassPreferences preferences)
{
    // Anything unreadable counts as nothing saved.
    m_state.bypassNetworks.clear();
    // Each selection is emptied first and has its own try block. A failed read or parse therefore
    // leaves that one empty and does not affect the other.
    try {
        m_state.bypassNetworks = parseBypassNetworks(preferences.networks.take().value_or(QString()));
    } catch (...) {}
    m_state.appSplit = {};
    try {
        m_state.appSplit = AppSplitSettings::decode(preferences.applications.take());
    } catch (...) {}
}

} // namespace kavri
