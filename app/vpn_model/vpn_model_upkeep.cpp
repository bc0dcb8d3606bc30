// Keeping the connection's picture current: telemetry samples, their freshness, the 15-second upkeep.
#include "vpn_model/vpn_model.h"

#include "core/system_events.h"
#include "vpn_model/flow_support.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// Turns tunnel readings into the connection phase and brings back a wanted tunnel that has
// dropped. Samples and the freshness check write the shared m_state, void the verification once
// the reading changes or goes stale, and notify listeners. Resume and network-change signals reach
// upkeepNow, which starts a maintenance run or asks the one under way to repeat. Each pass first
// brings the account side up to date where it can, then verifies a tunnel that is up or, after a
// row of checks, reconnects. While m_state.busy is set, samples still update the readings but
// leave the phase alone.
constexpr qint64 maxReconnects = 3;

// Leaves out stoppedByUser: a sample that differs only in that flag keeps the verification.
bool sameReading(const TrafficSample &a, const TrafficSample &b)
{
    return a.available == b.available && a.connected == b.connected && a.id == b.id && a.addresses == b.addresses;
}

} // namespace

void VpnModel::voidVerification()
{
    ++m_state.verifyGeneration;
    m_state.verifiedAt = {};
    m_state.leakRows.clear();
}

void VpnModel::handleTelemetrySample(const TrafficSample &sample)
{
    const QDateTime now = nowUtc();
    const auto &previous = m_state.traffic.latest();
    // Must run before the sample is stored, as it needs the one before it. A first sample or one
    // after a gap in telemetry voids the verification even if nothing else changed.
    if (!previous || !m_state._telemetryFresh(now.toMSecsSinceEpoch()) || !sameReading(*previous, sample))
        voidVerification();
    m_state.lastSampleAt = now;
    m_state.telemetryAvailable = sample.available;
    m_state.traffic.add(sample);
    // Cleared before the phase is chosen, so a tunnel the user stopped does not show as
    // reconnecting.
    if (sample.stoppedByUser)
        m_state.tunnelWanted = false;
    // An unavailable sample says nothing about the tunnel, so the last known value stays.
    if (sample.available)
        m_state.tunnelUp = sample.connected;

    if (!m_state.busy) {
        VpnPhase &phase = m_state.phase;
        if (!sample.available) {
            if (m_state.canDisconnect())
                phase = VpnPhase::blocked;
        } else if (!m_state.tunnelUp) {
            if (m_state.tunnelWanted)
                phase = VpnPhase::reconnecting;
            else if (phase != VpnPhase::blocked)
                phase = VpnPhase::disconnected;
        } else if (phase == VpnPhase::disconnected || (phase == VpnPhase::connected && !m_state.verifiedAt.isValid())) {
            // For example, a new address while connected has just voided verifiedAt above, so the
            // phase goes back to verifying.
            phase = VpnPhase::verifying;
        }
    }
    notifyListeners();
}

void VpnModel::checkTelemetryFreshness()
{
    // Acts once per loss: the flag cleared below ends later calls here until an available sample
    // arrives.
    if (!m_state.telemetryAvailable || m_state._telemetryFresh(nowMs()))
        return;
    m_state.telemetryAvailable = false;
    voidVerification();
    if (m_state.canDisconnect() && !m_state.busy)
        m_state.phase = VpnPhase::blocked;
    notifyListeners();
}

void VpnModel::followSystem(SystemEvents &events)
{
    QObject::connect(&events, &SystemEvents::suspending, this, &VpnModel::handleSuspend);
    QObject::connect(&events, &SystemEvents::resumed, this, &VpnModel::handleResume);
    QObject::connect(&events, &SystemEvents::networkChanged, this, &VpnModel::upkeepNow);
}

void VpnModel::handleSuspend()
{
    m_state.suspended = true;
}

void VpnModel::handleResume()
{
    m_state.suspended = false;
    m_state.resumedAt = nowUtc();
    upkeepNow();
}

void VpnModel::upkeepNow()
{
    if (m_state.loading || m_state.disposed)
        return;
    // The upkeep under way may have read the network as it was before this news (a network
    // change often comes as "gone", then "back"): it runs once more when it ends.
    if (m_state.maintaining)
        m_upkeepAgain = true;
    else
        maintainConnection();
}

QCoro::Task<> VpnModel::maintainConnection()
{
    if (m_state.busy || m_state.disposed || m_state.maintaining)
        co_return;
    const FlowGuard guard = m_flows.lifeGuard();
    const RaisedFlag maintaining(*this, &VpnModelState::maintaining);
    do {
        // Cleared before the pass, so that news arriving while it waits is still seen by the loop
        // condition.
        m_upkeepAgain = false;
        co_await guard(maintainSteps());
    } while (m_upkeepAgain && !m_state.busy);
}

QCoro::Task<> VpnModel::maintainSteps()
{
    const FlowGuard guard = m_flows.epochGuard();
    if (m_state.endingSession) {
        // Retries stopping a tunnel that failed to stop when the session ended.
        co_await guard(finishRemoteDisconnect());
        co_return;
    }
    if (m_state.appRouting == AppRoutingState::active || m_state.appRouting == AppRoutingState::paused)
        co_await guard(readAppRouting());
    // The kill switch blocks the internet while the tunnel is down, so the service is out of reach.
    const bool closed = m_state.killSwitch == true && !m_state.tunnelUp;
    if (closed) {
        const bool ended = co_await guard(endUnverifiedConnection());
        if (ended)
            co_return;
    } else {
        co_await guard(refresh());
    }
    // Checked again because an action or the end of the session may have begun during the waits
    // above.
    if (m_state.busy || m_state.endingSession)
        co_return;

    if (m_state.tunnelUp) {
        co_await guard(verifyConnection());
        co_return;
    }
    const auto &latest = m_state.traffic.latest();
    if (!m_state.tunnelWanted || !m_state._telemetryFresh(nowMs()) || !latest || !latest->id.isEmpty())
        co_return;
    // The count rises before each try and returns to zero only after one succeeds: passes finding
    // 0, 1 or 2 try again, one finding 3 gives up. Clearing tunnelWanted stops further tries, and
    // handleTelemetrySample then keeps the blocked phase while the tunnel is down.
    if (!m_state.account || m_state.accessIssue(nowMs()) || m_state._deviceRevoked() ||
        m_state.reconnectAttempts >= maxReconnects) {
        m_state.tunnelWanted = false;
        m_state.phase = VpnPhase::blocked;
        m_state.message = u"The VPN could not reconnect. Check your access and try Connect again."_s;
        co_return;
    }
    // When closed, the refresh was skipped, so demanding current usage could hold back the very
    // reconnect that reopens the network.
    if (!closed && m_state.usageStale())
        co_return;
    const auto device = m_state.deviceUsage();
    const QJsonValue connectionDevice =
        m_state.connection ? m_state.connection->value(QLatin1String("device_id")) : QJsonValue();
    if (device && device->value(QLatin1String("status")) == QLatin1String("active") && m_state.deviceId &&
        connectionDevice == *m_state.deviceId && device->value(QLatin1String("id")) == *m_state.deviceId) {
        ++m_state.reconnectAttempts;
        co_await guard(action([this] { return reconnectWork(); }));
    }
}

QCoro::Task<> VpnModel::reconnectWork()
{
    const FlowGuard guard = m_flows.epochGuard();
    m_state.phase = VpnPhase::reconnecting;
    notifyListeners();
    co_await guard(startAssignedTunnel());
    // Not reached if the start throws, which leaves the failed try counted.
    m_state.reconnectAttempts = 0;
}

QCoro::Task<bool> VpnModel::endUnverifiedConnection()
{
    if (!m_state.canDisconnect() || m_accountClient->token().isEmpty())
        co_return false;
    m_accountCheck.start();
    if (m_accountCheck.elapsed() < m_options.unverifiedGrace)
        co_return false;
    const FlowGuard guard = m_flows.epochGuard();
    // Set before the stop is tried: if that fails, the next pass finds the flag and retries.
    m_state.endingSession = true;
    m_state.tunnelWanted = false;
    voidVerification();
    m_state.connection.reset();
    if (m_state.usage)
        m_state.usage->insert(u"stale"_s, true);
    co_await guard(finishRemoteDisconnect());
    co_return true;
}

} // namespace kavri
