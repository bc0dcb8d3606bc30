// Sign-in with an e-mail code, sign-out, and the end of a session the service ended.
#include "vpn_model/vpn_model.h"

#include "vpn_model/flow_support.h"

namespace kavri {

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

constexpr auto resendDelay = 60s;

} // namespace

QCoro::Task<> VpnModel::sendCodeWork(QString address)
{
    const QString email = address.trimmed();
    const FlowGuard guard = m_flows.epochGuard();
    QJsonObject body;
    body.insert(u"email"_s, email);
    const QJsonObject answer = co_await guard(request(u"/v1/auth/otp/request"_s, body));
    const QJsonValue challenge = answer.value(QLatin1String("challenge_id"));
    if (!challenge.isString())
        throw TypeError(u"The account service answered without a challenge."_s);
    m_state.challengeId = challenge.toString();
    m_state.email = email;
    m_state.resendAt = nowUtc().addMSecs(std::chrono::milliseconds(resendDelay).count());
}

QCoro::Task<> VpnModel::signInWork(QString code)
{
    const FlowGuard guard = m_flows.epochGuard();
    QJsonObject body;
    body.insert(u"challenge_id"_s, m_state.challengeId);
    body.insert(u"code"_s, code.trimmed());
    co_await guard(request(u"/v1/auth/otp/verify"_s, body));
    m_state.challengeId.clear();
    m_state.resendAt = {};
    co_await guard(refresh());
}

void VpnModel::changeSignInEmail()
{
    if (m_state.busy)
        return;
    m_state.challengeId.clear();
    m_state.message.clear();
    m_state.resendAt = {};
    notifyListeners();
}

QCoro::Task<> VpnModel::signOutWork()
{
    const FlowGuard guard = m_flows.epochGuard();
    m_state.tunnelWanted = false;
    voidVerification();
    const bool killSwitchOn = m_state.killSwitch == true;
    const auto logout = [this, &guard] { return guard(request(u"/v1/auth/logout"_s, QJsonObject{})); };
    // With the kill switch on the service is reachable only through the tunnel: end the service
    // session while it still runs.
    if (killSwitchOn)
        co_await logout();
    if (m_state.tunnelUp) {
        co_await guard(onTunnel(m_tunnel->endSession()));
        if (m_state.splitProtection == true)
            co_await guard(readKillSwitch());
        m_state.tunnelUp = false;
        m_state.phase = VpnPhase::disconnected;
        m_state.verifiedAt = {};
    }
    if (!killSwitchOn)
        co_await logout();
    co_await guard(stored(storage::clear));
    clearAccount();
}

void VpnModel::clearAccount()
{
    // Flows of this session stop at their next await; callers of refresh() start a new run.
    m_flows.renew();
    m_accountCheck.stop();
    m_accountClient->setToken({});
    m_state.account.reset();
    m_state.connection.reset();
    m_state.usage.reset();
    m_state.deviceId.reset();
    m_state.publicKey.reset();
    m_state.region.reset();
    m_state.resendAt = {};
    m_state.devices = QJsonArray();
    m_state.challengeId.clear();
}

QCoro::Task<> VpnModel::handleSessionEnded()
{
    // Without telemetry readings nobody knows whether a tunnel runs, so it is ended in any case.
    m_state.endingSession = m_state.endingSession || m_state.canDisconnect() || !m_state.telemetryAvailable;
    m_state.tunnelWanted = false;
    voidVerification();
    clearAccount();
    // What follows belongs to the session that clearAccount began.
    const FlowGuard guard = m_flows.epochGuard();
    co_await guard(finishRemoteDisconnect());
    const Outcome<void> cleared = co_await guard(outcomeOf(stored(storage::clear)));
    if (!cleared.succeeded())
        m_state.message += u" Couldn\u2019t clear the saved sign-in."_s;
}

QCoro::Task<> VpnModel::finishRemoteDisconnect()
{
    const FlowGuard guard = m_flows.epochGuard();
    if (m_state.endingSession) {
        const Outcome<void> ended = co_await guard(outcomeOf(onTunnel(m_tunnel->endSession())));
        if (!ended.succeeded()) {
            m_state.phase = VpnPhase::blocked;
            m_state.message = u"Signed out. Kavri VPN could not stop the tunnel and will retry."_s;
            co_return;
        }
        m_state.endingSession = false;
        m_state.tunnelUp = false;
        co_await guard(readKillSwitch());
    }
    m_state.phase = VpnPhase::disconnected;
    m_state.message = m_accountClient->token().isEmpty()
        ? u"Your sign-in ended. Sign in again to use Kavri VPN."_s
        : u"The VPN disconnected while your sign-in could not be verified. Your sign-in is saved."_s;
}

} // namespace kavri
