// The kill switch, split tunnelling status, app routing, and the two bypass selections.
#include "vpn_model/vpn_model.h"

#include "vpn_model/flow_support.h"
#include "vpn_model/split_networks.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

const QString cannotApplyAppSplit = u"App bypass settings cannot be applied."_s;

} // namespace

QCoro::Task<> VpnModel::readKillSwitch()
{
    QPointer<VpnModel> self(this);
    std::optional<bool> killSwitch;
    std::optional<bool> splitProtection;
    try {
        killSwitch = co_await guarded(m_tunnel, m_tunnel->killSwitchStatus());
    } catch (...) {
    }
    if (!alive(self))
        co_return;
    m_state.killSwitch = killSwitch;
    try {
        splitProtection = co_await guarded(m_tunnel, m_tunnel->splitStatus());
    } catch (...) {
    }
    if (!alive(self))
        co_return;
    m_state.splitProtection = splitProtection;
    co_await readAppRouting();
    if (!alive(self))
        co_return;
    notifyListeners();
}

QCoro::Task<> VpnModel::readAppRouting()
{
    QPointer<VpnModel> self(this);
    std::optional<AppRoutingState> routing;
    try {
        routing = co_await guarded(m_tunnel, m_tunnel->appRoutingStatus());
    } catch (...) {
    }
    if (!alive(self))
        co_return;
    if (routing) {
        m_state.appRouting = *routing;
        co_return;
    }
    const bool wasApplied = m_state.appRouting == AppRoutingState::active || m_state.appRouting == AppRoutingState::paused;
    m_state.appRouting = wasApplied && m_state.splitProtection == true ? AppRoutingState::paused : AppRoutingState::disabled;
}

QCoro::Task<> VpnModel::changeKillSwitchWork(bool on)
{
    QPointer<VpnModel> self(this);
    if (m_state.splitProtection == true)
        throw AccountError(u"Disconnect to change split tunneling protection."_s);
    if (on && !isProtected())
        throw AccountError(u"Connect and wait for VPN verification before enabling the kill switch."_s);
    std::exception_ptr failure;
    try {
        m_state.killSwitch = co_await guarded(m_tunnel, m_tunnel->setKillSwitch(on));
    } catch (const ModelGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await readKillSwitch();
        std::rethrow_exception(failure);
    }
    if (!on && !m_state.tunnelUp)
        co_await refresh();
}

QCoro::Task<> VpnModel::saveBypassWork(QString text)
{
    const QStringList networks = parseBypassNetworks(text);
    if (!networks.isEmpty() && m_state.useAppBypass())
        throw AccountError(u"Turn off app bypass before saving IP bypass rules."_s);
    co_await stored(storage::saveBypass, networks.join(QLatin1Char(',')));
    m_state.bypassNetworks = networks;
}

QCoro::Task<> VpnModel::saveAppSplit(AppSplitSettings settings)
{
    if (m_state.appRouting == AppRoutingState::disabled || !m_state.canEditBypass())
        throw AccountError(cannotApplyAppSplit);
    if (settings.enabled()
        && (m_state.appRouting != AppRoutingState::ready || !m_state.bypassNetworks.isEmpty() || settings.paths().isEmpty()))
        throw AccountError(cannotApplyAppSplit);
    QPointer<VpnModel> self(this);
    m_state.busy = true;
    notifyListeners();
    std::exception_ptr failure;
    try {
        co_await stored(storage::saveApplications, settings.encode());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive(self))
        throw ModelGone();
    if (!failure)
        m_state.appSplit = settings;
    m_state.busy = false;
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> VpnModel::_loadBypassPreferences()
{
    QPointer<VpnModel> self(this);
    QStringList networks;
    try {
        networks = parseBypassNetworks((co_await stored(storage::loadBypass)).value_or(QString()));
    } catch (...) {
        networks.clear();
    }
    if (!alive(self))
        co_return;
    m_state.bypassNetworks = networks;

    AppSplitSettings appSplit;
    try {
        appSplit = AppSplitSettings::decode(co_await stored(storage::loadApplications));
    } catch (...) {
        appSplit = {};
    }
    if (!alive(self))
        co_return;
    m_state.appSplit = appSplit;
}

} // namespace kavri
