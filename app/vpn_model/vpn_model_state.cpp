/*
 * Derives what the session model may show and allow from its stored fields, without changing them.
 * Rules that depend on time take `now` from the caller, so several can be judged at the same
 * instant. They build on each other: the assignment and device usage give the expiry, which with
 * the device's status decides whether access has ended. Protection then also needs a connected
 * tunnel, fresh telemetry and a recent verification, and the verified exit depends on protection.
 */
#include "vpn_model/vpn_model_state.h"

#include "core/errors.h"

#include <algorithm>
#include <chrono>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;

// A missing, null or non-text member throws; an empty text is returned as it is.
QString memberText(const QJsonObject &record, QLatin1String key)
{
    const QJsonValue value = record.value(key);
    if (!value.isString())
        throw TypeError(u"The assignment has no text \"%1\"."_s.arg(key));
    return value.toString();
}

constexpr auto telemetryLifetime = 4s;
constexpr auto verificationLifetime = 30s;
// The widest instant a date holds: 100 million days either side of 1970, in milliseconds. An
// expiry beyond it lies so far ahead (or behind) that it counts as that edge.
constexpr double farthestInstantMs = 8.64e15;

// Only a JSON number counts: the text "12" gives none, just like a missing member or record.
std::optional<double> number(const std::optional<QJsonObject> &record, QLatin1String key)
{
    if (!record)
        return std::nullopt;
    const QJsonValue value = record->value(key);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

bool isSet(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// Expects a valid `from`; callers check that first. An instant later than `now` gives a negative
// age, which passes the lifetime checks.
qint64 microsecondsSince(const QDateTime &from, qint64 now)
{
    return (now - from.toMSecsSinceEpoch()) * 1000;
}

} // namespace

QString tunnelAddressOf(const QJsonObject &connection)
{
    return memberText(connection, QLatin1String("address")).section(QLatin1Char('/'), 0, 0);
}

QString endpointAddressOf(const QJsonObject &connection)
{
    return memberText(connection, QLatin1String("endpoint")).section(QLatin1Char(':'), 0, 0);
}

bool VpnGateway::selectable() const
{
    return available || state == QLatin1String("on_demand") || state == QLatin1String("starting");
}

QList<VpnGateway> defaultGateways()
{
    return {VpnGateway{defaultRegion, u"Singapore"_s, true, std::nullopt}};
}

std::optional<QJsonObject> VpnModelState::deviceUsage() const
{
    if (!usage)
        return std::nullopt;
    const QJsonValue device = usage->value(QLatin1String("device"));
    return device.isObject() ? std::optional<QJsonObject>(device.toObject()) : std::nullopt;
}

bool VpnModelState::usageStale() const
{
    // Only an explicit false means fresh. Missing usage, a missing member or a value of another
    // type counts as stale.
    return !(usage && usage->value(QLatin1String("stale")) == QJsonValue(false));
}

// Takes the earlier of the two expiries, or whichever one exists. With 1000 from the assignment
// and 900 from the device, the result is 900000 milliseconds.
std::optional<qint64> VpnModelState::sessionExpiresAtMs() const
{
    const auto fromConnection = number(connection, QLatin1String("expires"));
    const auto fromDevice = number(deviceUsage(), QLatin1String("expires"));
    std::optional<double> seconds = fromConnection;
    if (fromDevice && (!seconds || *fromDevice < *seconds))
        seconds = fromDevice;
    if (!seconds)
        return std::nullopt;
    // Clamped while still a double, because converting a value outside the range of qint64 is
    // undefined.
    return qint64(std::clamp(*seconds * 1000, -farthestInstantMs, farthestInstantMs));
}

QDateTime VpnModelState::sessionExpiresAt() const
{
    const auto milliseconds = sessionExpiresAtMs();
    return milliseconds ? QDateTime::fromMSecsSinceEpoch(*milliseconds) : QDateTime();
}

bool VpnModelState::keyRevoked(const QString &key) const
{
    for (const QJsonValue &device : devices) {
        const QJsonObject record = device.toObject();
        // A matching record that is not revoked does not end the search, since a later one with
        // the same key may be.
        if (record.value(QLatin1String("public_key")) == key && isSet(record.value(QLatin1String("revoked_at"))))
            return true;
    }
    return false;
}

bool VpnModelState::_deviceRevoked() const
{
    return publicKey && keyRevoked(*publicKey);
}

// The order decides which reason is given when several apply: removal first, then the reported
// status, then the clock. Access ends at the expiry instant itself, not after it.
std::optional<VpnAccessIssue> VpnModelState::accessIssue(qint64 now) const
{
    if (_deviceRevoked())
        return VpnAccessIssue::removed;
    const auto device = deviceUsage();
    const QJsonValue status = device ? device->value(QLatin1String("status")) : QJsonValue();
    if (status == QLatin1String("revoked"))
        return VpnAccessIssue::removed;
    if (status == QLatin1String("exhausted"))
        return VpnAccessIssue::exhausted;
    if (status == QLatin1String("expired"))
        return VpnAccessIssue::expired;
    const auto expires = sessionExpiresAtMs();
    if (expires && *expires <= now)
        return VpnAccessIssue::expired;
    // Comes last so that a known reason wins. A usage record with a missing or unfamiliar status
    // ends access, while having no record at all does not.
    if (device && status != QLatin1String("active"))
        return VpnAccessIssue::unavailable;
    return std::nullopt;
}

bool VpnModelState::_telemetryFresh(qint64 now) const
{
    if (!telemetryAvailable || !lastSampleAt.isValid())
        return false;
    if (suspended)
        return true; // nothing runs while the system sleeps, so nothing went stale
    // Counts from the later of the last sample and the wake-up. With a sample at 10 s and a
    // wake-up at 100 s, telemetry is fresh at 103 s and stale at 104 s.
    const QDateTime since = resumedAt.isValid() && resumedAt > lastSampleAt ? resumedAt : lastSampleAt;
    return microsecondsSince(since, now) < std::chrono::microseconds(telemetryLifetime).count();
}

// Protection lapses by time alone: a verification exactly 30 seconds old no longer counts, even if
// no field has changed.
bool VpnModelState::isProtected(qint64 now) const
{
    return !endingSession && phase == VpnPhase::connected && !accessEnded(now) && tunnelUp && _telemetryFresh(now) &&
        !_deviceRevoked() && verifiedAt.isValid() &&
        microsecondsSince(verifiedAt, now) < std::chrono::microseconds(verificationLifetime).count();
}

std::optional<QString> VpnModelState::verifiedExit(qint64 now) const
{
    if (!connection || !isProtected(now))
        return std::nullopt;
    try {
        return endpointAddressOf(*connection);
    } catch (const TypeError &) {
        // An assignment without an endpoint means no exit to show, so reading this getter does not
        // throw for it.
        return std::nullopt;
    }
}

bool VpnModelState::canDisconnect() const
{
    // Split protection can outlast the tunnel, so it alone is enough to offer a disconnect. An
    // unknown status is not.
    return tunnelUp || tunnelWanted || splitProtection == true;
}

bool VpnModelState::canRetryWithKillSwitch(qint64 now) const
{
    // The stored assignment must name this device; one made for another device id cannot be
    // retried.
    return account && connection && !accessEnded(now) && deviceId &&
        connection->value(QLatin1String("device_id")) == *deviceId;
}

std::optional<QString> VpnModelState::activeRegion() const
{
    if (!connection)
        return std::nullopt;
    const QJsonValue value = connection->value(QLatin1String("region"));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

bool VpnModelState::canSwitchLocation(qint64 now) const
{
    return switchSupported && tunnelUp && phase == VpnPhase::connected && activeRegion() && !accessEnded(now);
}

bool VpnModelState::switchSelected(qint64 now) const
{
    return canSwitchLocation(now) && activeRegion() != targetRegion();
}

const VpnGateway *VpnModelState::gateway(const QString &id) const
{
    const auto found =
        std::find_if(gateways.cbegin(), gateways.cend(), [&id](const VpnGateway &gateway) { return gateway.id == id; });
    // Points into `gateways`, so it must not be kept across a change of that list.
    return found == gateways.cend() ? nullptr : &*found;
}

QString VpnModelState::locationName(const QString &id) const
{
    const VpnGateway *named = gateway(id);
    return named ? named->name : id;
}

QString VpnModelState::regionName() const
{
    return locationName(targetRegion());
}

bool VpnModelState::useAppBypass() const
{
    // A single saved IP network is enough to switch app bypass off, even when its settings are
    // enabled.
    return appRouting != AppRoutingState::disabled && appSplit.enabled() && bypassNetworks.isEmpty();
}

bool VpnModelState::canEditBypass() const
{
    // Both statuses must be known to be off; an unset one compares unequal to false and blocks
    // editing.
    return !busy && !tunnelUp && !tunnelWanted && splitProtection == false && killSwitch == false;
}

int VpnModelState::resendSeconds(qint64 now) const
{
    if (!resendAt.isValid())
        return 0;
    const qint64 milliseconds = resendAt.toMSecsSinceEpoch() - now;
    // Rounds up, so 1 ms left shows 1 and 59001 ms shows 60. Zero appears only once the wait is
    // over.
    return milliseconds > 0 ? int((milliseconds + 999) / 1000) : 0;
}

} // namespace kavri
