// Connect: register the device, obtain an assignment, start the tunnel and prove where traffic leaves.
#include "vpn_model/vpn_model.h"

#include "core/async/deadline.h"
#include "core/async/wakeup.h"
#include "core/platform.h"
#include "vpn_model/flow_support.h"

#include <QJsonArray>

namespace kavri {

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

constexpr auto assignmentBudget = 125s;
constexpr auto assignmentPoll = 3s;
// The tunnel gets 4 s to show in telemetry; a line comes as soon as it does.
constexpr auto tunnelLimit = 4s;
constexpr auto switchVerifyBudget = 40s;
constexpr auto switchVerifyPause = 2s;

} // namespace

QCoro::Task<> VpnModel::connectWork()
{
    if (m_state.endingSession)
        throw AccountError(u"Wait for the previous tunnel to stop before reconnecting."_s);
    const FlowGuard guard = m_flows.epochGuard();
    if (m_state.appSplit.enabled()) {
        co_await guard(readAppRouting());
        if (m_state.useAppBypass() && m_state.appRouting == AppRoutingState::unavailable)
            throw AccountError(u"The app routing driver is unavailable. Turn off app bypass in Settings to connect."_s);
    }

    if (m_state.killSwitch == true && !m_state.tunnelUp) {
        // The kill switch keeps the service out of reach: only this device's existing assignment restarts.
        if (!canRetryWithKillSwitch())
            throw AccountError(u"Turn off the kill switch to request new VPN access."_s);
        m_state.reconnectAttempts = 0;
        co_await guard(startAssignedTunnel());
        m_state.tunnelWanted = true;
        co_return;
    }
    if (!m_state.account)
        co_return;

    m_state.tunnelWanted = false;
    m_state.reconnectAttempts = 0;
    voidVerification();
    m_state.phase = VpnPhase::authorizing;
    notifyListeners();
    // A session that ended in this refresh is this flow's refusal, not a silent stop.
    const FlowGuard life = m_flows.lifeGuard();
    co_await life(refresh());
    if (!m_state.account || !guard.holds())
        throw AccountError(u"Sign in to connect."_s);

    QString publicKey = co_await guard(deviceKey());
    if (m_state.keyRevoked(publicKey)) {
        publicKey = co_await guard(stored(storage::newKey, accountId()));
        // The stored key is the new one from now on, whether or not the registration below succeeds.
        holdDeviceKey(publicKey);
    }

    QJsonObject device;
    device.insert(u"public_key"_s, publicKey);
    device.insert(u"name"_s, hostName());
    const QJsonObject registration = co_await guard(request(u"/v1/devices"_s, device));
    const QJsonValue deviceId = registration.value(QLatin1String("device")).toObject().value(QLatin1String("id"));
    if (!deviceId.isString())
        throw TypeError(u"The account service answered without a device id."_s);
    m_state.deviceId = deviceId.toString();

    const QJsonObject assignment = co_await guard(requestLocation(m_state.targetRegion()));
    m_state.connection = assignment;
    const QJsonValue region = assignment.value(QLatin1String("region"));
    if (region.isString())
        m_state.region = region.toString();

    co_await guard(startAssignedTunnel());
    m_state.tunnelWanted = true;
    co_await guard(refresh());
}

QCoro::Task<QJsonObject> VpnModel::requestLocation(QString region, bool preview)
{
    const FlowGuard guard = m_flows.epochGuard();
    const Stopwatch stopwatch(m_clock);
    const QString ready = preview ? u"ready_to_switch"_s : u"authorized"_s;
    while (stopwatch.elapsed() < assignmentBudget) {
        QJsonObject body{{u"device_id"_s, m_state.deviceId ? QJsonValue(*m_state.deviceId) : QJsonValue()},
                         {u"region"_s, region}};
        if (preview)
            body.insert(u"switch"_s, u"preview"_s);
        const QJsonObject answer = co_await guard(request(u"/v1/connections"_s, body));
        if (answer.value(QLatin1String("status")) == ready)
            co_return answer;
        co_await guard(m_clock.sleep(assignmentPoll));
    }
    throw AccountError(u"The connection is taking too long. Try again or choose another location."_s);
}

QCoro::Task<QString> VpnModel::prepareTunnel(QJsonObject connection)
{
    const bool appBypass = m_state.useAppBypass();
    QJsonObject profile = connection;
    profile.insert(u"account_id"_s, accountId());
    profile.insert(u"bypass_networks"_s, m_state.bypassNetworks.join(QLatin1Char(',')));
    if (appBypass)
        profile.insert(u"bypass_apps"_s, QJsonArray::fromStringList(m_state.appSplit.paths()));
    const FlowGuard guard = m_flows.epochGuard();
    co_return co_await guard(stored(storage::prepare, profile));
}

QCoro::Task<> VpnModel::startAssignedTunnel(std::optional<QString> profilePath, bool switching)
{
    const FlowGuard guard = m_flows.epochGuard();
    const QJsonObject connection = m_state.connection.value_or(QJsonObject());
    const bool appBypass = m_state.useAppBypass();
    QString path;
    if (profilePath)
        path = *profilePath;
    else
        path = co_await guard(prepareTunnel(connection));

    m_state.verifiedAt = {};
    if (m_state.phase != VpnPhase::reconnecting)
        m_state.phase = VpnPhase::connecting;
    notifyListeners();
    // Every configuration starts a new tunnel instance. The one running now (a switch keeps it
    // until the new one is up) may hold the same address, so its samples prove nothing.
    const QString replacedTunnel = latestTunnelId();

    Outcome<void> configured = co_await guard(outcomeOf(onTunnel(m_tunnel->configure(path))));
    if (!m_state.bypassNetworks.isEmpty() || appBypass)
        co_await guard(readKillSwitch());
    configured.take();

    Outcome<void> started =
        co_await guard(outcomeOf(proveConfiguredTunnel(connection, appBypass, switching, replacedTunnel)));
    if (started.succeeded())
        co_return;
    // A tunnel that came up for a start that failed is one nobody wants, and one that would look
    // protected once the upkeep found it verifiable: it goes down, and the failure stays the message.
    // The start's failure is what the user must read; the upkeep sees the tunnel as it is.
    if (!switching)
        co_await guard(outcomeOf(stopTunnel()));
    started.take();
}

QCoro::Task<> VpnModel::proveConfiguredTunnel(QJsonObject connection, bool appBypass, bool switching,
                                              QString replacedTunnel)
{
    const FlowGuard guard = m_flows.epochGuard();
    if (!m_state.bypassNetworks.isEmpty() && m_state.splitProtection != true)
        throw AccountError(platformText(runningSystem, PlatformText::SplitPolicyUnverified));
    if (appBypass && (m_state.splitProtection != true || m_state.appRouting != AppRoutingState::active))
        throw AccountError(platformText(runningSystem, PlatformText::AppPolicyUnverified));

    m_state.phase = VpnPhase::verifying;
    notifyListeners();
    co_await guard(waitForTunnel(tunnelAddressOf(connection), replacedTunnel));

    if (!switching) {
        co_await guard(verifyAssignment(connection));
    } else {
        // Samples of the changing tunnel void verifications in flight for a while; keep trying.
        const Stopwatch stopwatch(m_clock);
        for (;;) {
            Outcome<void> verified = co_await guard(outcomeOf(verifyAssignment(connection)));
            if (verified.succeeded())
                break;
            if (stopwatch.elapsed() >= switchVerifyBudget)
                verified.take();
            co_await guard(m_clock.sleep(switchVerifyPause));
        }
    }
    m_state.message.clear();
}

bool VpnModel::latestSampleLists(const QString &address) const
{
    const auto &latest = m_state.traffic.latest();
    return latest && latest->addresses.contains(address);
}

QString VpnModel::latestTunnelId() const
{
    const auto &latest = m_state.traffic.latest();
    return latest ? latest->id : QString();
}

QCoro::Task<> VpnModel::waitForTunnel(QString tunnelAddress, QString replacedTunnel)
{
    const FlowGuard guard = m_flows.epochGuard();
    // Looked at again on each change of the model: a telemetry sample is one.
    Wakeup news;
    QObject watch; // its end ends the connection
    std::optional<Deadline> limit(std::in_place, m_clock, tunnelLimit, news);
    QObject::connect(this, &VpnModel::changed, &watch, [&news] { news.notify(); });
    // A disposed model keeps no timer of its own.
    QObject::connect(this, &VpnModel::disposing, &watch, [&news, &limit] {
        limit.reset();
        news.notify();
    });
    for (;;) {
        const bool newTunnel = replacedTunnel.isEmpty() || latestTunnelId() != replacedTunnel;
        if (m_state._telemetryFresh(nowMs()) && m_state.tunnelUp && latestSampleLists(tunnelAddress) && newTunnel)
            co_return;
        if (limit->expired())
            co_return; // the verification that follows tells what is missing
        co_await news;
        if (!guard.holds())
            throw FlowStopped();
    }
}

QCoro::Task<> VpnModel::verifyAssignment(QJsonObject connection)
{
    const qint64 generation = m_state.verifyGeneration;
    const QString tunnelAddress = tunnelAddressOf(connection);
    const QString endpointAddress = endpointAddressOf(connection);
    const FlowGuard guard = m_flows.epochGuard();
    co_await guard(onTunnel(m_tunnel->verify(endpointAddress, tunnelAddress)));
    const qint64 now = nowMs();
    if (m_state.verifyGeneration == generation && m_state._telemetryFresh(now) && m_state.tunnelUp &&
        latestSampleLists(tunnelAddress) && !m_state.accessIssue(now) && !m_state._deviceRevoked()) {
        m_state.verifiedAt = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
        m_state.phase = VpnPhase::connected;
        co_return;
    }
    throw AccountError(u"The VPN adapter or access changed during verification."_s);
}

QCoro::Task<> VpnModel::verifyConnection()
{
    if (m_state.verifying || m_state.busy || m_state.disposed || !m_state.tunnelUp || !m_state.connection)
        co_return;
    const FlowGuard guard = m_flows.epochGuard();
    const RaisedFlag verifying(*this, &VpnModelState::verifying);
    notifyListeners();
    const qint64 generation = m_state.verifyGeneration;
    const qint64 now = nowMs();
    if (!m_state.accessIssue(now) && !m_state._deviceRevoked() && m_state._telemetryFresh(now)) {
        const Outcome<void> verified = co_await guard(outcomeOf(verifyAssignment(*m_state.connection)));
        if (!verified.succeeded() && m_state.verifyGeneration == generation) {
            m_state.phase = VpnPhase::blocked;
            m_state.verifiedAt = {};
        }
    } else {
        m_state.phase = VpnPhase::blocked;
        m_state.verifiedAt = {};
    }
}

} // namespace kavri
