// Choosing and switching the location, disconnecting, and removing devices.
#include "vpn_model/vpn_model.h"

#include "vpn_model/flow_support.h"

#include <QUrl>

namespace kavri {

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

// The connection-end request is a courtesy: it never holds up a disconnect for longer.
constexpr auto courtesyLimit = 2s;

// The wait for the courtesy request is done when it answered, failed, or the limit passed.
// Holds the client for as long as its request runs, even past the model's life.
QCoro::Task<> sendCourtesy(std::shared_ptr<AccountClient> client, QString path, std::shared_ptr<Completion> wait)
{
    const Outcome<QJsonObject> answer = co_await outcomeOf(client->request(path, QJsonObject()));
    wait->finish(answer.failure());
}

QCoro::Task<> courtesyTimer(Clock &clock, std::shared_ptr<Completion> wait)
{
    co_await clock.sleep(courtesyLimit);
    wait->finish();
}

} // namespace

void VpnModel::selectRegion(const QString &id)
{
    const qint64 now = nowMs();
    if (m_state.busy)
        return;
    const bool sessionInPlace =
        m_state.tunnelUp || m_state.tunnelWanted || m_state.splitProtection == true || m_state.killSwitch == true;
    if (!m_state.canSwitchLocation(now) && sessionInPlace)
        return;
    const VpnGateway *gateway = m_state.gateway(id);
    if (!gateway || !gateway->selectable())
        return;
    m_state.region = id;
    // The last assignment belongs to the old location and is not reused.
    if (!m_state.canSwitchLocation(now))
        m_state.connection.reset();
    m_state.message.clear();
    notifyListeners();
}

QCoro::Task<> VpnModel::switchLocationWork()
{
    if (!switchSelected())
        co_return;
    const FlowGuard guard = m_flows.epochGuard();
    const QString target = m_state.targetRegion();
    const QJsonObject preview = co_await guard(requestLocation(target, true));
    // The old tunnel still runs while the new profile is written.
    const QString profilePath = co_await guard(prepareTunnel(preview));
    co_await guard(commitSwitch(target));
    voidVerification();
    m_state.tunnelWanted = false;
    m_state.connection = preview;
    co_await guard(startAssignedTunnel(profilePath, true));
    m_state.tunnelWanted = true;
    co_await guard(refresh());
}

QCoro::Task<> VpnModel::commitSwitch(QString target)
{
    const FlowGuard guard = m_flows.epochGuard();
    QJsonObject answer;
    try {
        QJsonObject body;
        body.insert(u"device_id"_s, m_state.deviceId ? QJsonValue(*m_state.deviceId) : QJsonValue());
        body.insert(u"region"_s, target);
        body.insert(u"switch"_s, u"commit"_s);
        answer = co_await guard(request(u"/v1/connections"_s, body));
    } catch (const AccountError &error) {
        // Out of reach (no status): the service may have switched; go on as if it had.
        if (error.status())
            throw;
        co_return;
    } catch (const TimeoutError &) {
        co_return;
    }
    if (answer.value(QLatin1String("status")) != QLatin1String("switching"))
        throw AccountError(u"The destination is no longer ready. Try switching again."_s, 409);
}

QCoro::Task<> VpnModel::disconnectWork()
{
    const FlowGuard guard = m_flows.epochGuard();
    m_state.tunnelWanted = false;
    voidVerification();
    const QJsonValue sessionId =
        m_state.connection ? m_state.connection->value(QLatin1String("session_id")) : QJsonValue();
    if (sessionId.isString() && !m_accountClient->token().isEmpty())
        co_await guard(endConnectionCourtesy(sessionId.toString()));
    co_await guard(stopTunnel());
    m_state.phase = VpnPhase::disconnected;
    m_state.message.clear();
}

QCoro::Task<> VpnModel::stopTunnel()
{
    const FlowGuard guard = m_flows.epochGuard();
    co_await guard(onTunnel(m_tunnel->disconnect()));
    if (m_state.splitProtection == true)
        co_await guard(readKillSwitch());
    m_state.tunnelUp = false;
    m_state.verifiedAt = {};
}

QCoro::Task<> VpnModel::endConnectionCourtesy(QString sessionId)
{
    auto wait = std::make_shared<Completion>();
    const QString path = u"/v1/connections/"_s + QString::fromLatin1(QUrl::toPercentEncoding(sessionId)) + u"/end"_s;
    sendCourtesy(m_accountClient, path, wait);
    if (!wait->done())
        courtesyTimer(m_clock, wait);
    co_await *wait;
    // Only a 401 matters: the sign-in ended, and the session-end handling stops the tunnel.
    if (isSessionEnd(wait->failure()))
        std::rethrow_exception(wait->failure());
}

QCoro::Task<> VpnModel::revokeWork(QString id)
{
    const FlowGuard guard = m_flows.epochGuard();
    co_await guard(
        request(u"/v1/devices/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id)), std::nullopt, u"DELETE"_s));
    const bool thisDevice = m_state.deviceId == id;
    if (thisDevice) {
        m_state.tunnelWanted = false;
        ++m_state.verifyGeneration;
    }
    if (thisDevice && m_state.tunnelUp) {
        m_state.phase = VpnPhase::blocked;
        m_state.verifiedAt = {};
        m_state.message = u"Device access is being removed. Disconnect to end the VPN session."_s;
    }
    // The list shown must be read after the removal.
    co_await guard(refreshAnew());
}

} // namespace kavri
