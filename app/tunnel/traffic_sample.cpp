#include "tunnel/traffic_sample.h"

#include "core/errors.h"

#include <QJsonArray>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// The widest span of dates a reading may carry: 100 million days either side of 1970.
constexpr double maxTimestampMilliseconds = 8.64e15;

[[noreturn]] void malformed(const QString &key)
{
    throw FormatError(u"The telemetry record has an unusable \"%1\" value."_s.arg(key));
}

bool literalTrue(const QJsonObject &record, QLatin1StringView key)
{
    const QJsonValue value = record.value(key);
    return value.isBool() && value.toBool();
}

bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A JSON number cut toward zero, or none when it cannot be held in 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    const double number = value.toDouble();
    constexpr qint64 notIntegral = std::numeric_limits<qint64>::min();
    if (const qint64 exact = value.toInteger(notIntegral); exact != notIntegral)
        return exact; // kept exact even beyond the 53 bits of a double
    const double truncated = std::trunc(number);
    if (!(truncated >= -9.2233720368547758e18 && truncated < 9.2233720368547758e18))
        return std::nullopt;
    return qint64(truncated);
}

qint64 counter(const QJsonObject &record, QLatin1StringView key)
{
    const QJsonValue value = record.value(key);
    if (absent(value))
        return 0;
    if (!value.isDouble() || value.toDouble() < 0) // bytes so far never go below zero
        malformed(key);
    const auto number = wholeNumber(value);
    if (!number)
        malformed(key);
    return *number;
}

QString text(const QJsonObject &record, QLatin1StringView key)
{
    const QJsonValue value = record.value(key);
    if (absent(value))
        return {};
    if (!value.isString())
        malformed(key);
    return value.toString();
}

// The system's time zone, looked up again at most once a minute. A conversion to local time
// through the C library looks the zone up on every call, which costs more than the rest of
// reading a record; the zone only changes what a reading's time is shown as, never the instant.
const QTimeZone &systemZone()
{
    using namespace std::chrono;
    thread_local QTimeZone zone;
    thread_local std::optional<steady_clock::time_point> readAt;
    const steady_clock::time_point now = steady_clock::now();
    if (!readAt || now - *readAt >= minutes(1)) {
        zone = QTimeZone::systemTimeZone();
        readAt = now;
    }
    return zone;
}

QDateTime readingTime(const QJsonObject &record)
{
    const QJsonValue value = record.value("timestamp"_L1);
    if (!value.isDouble() || std::abs(std::trunc(value.toDouble())) > maxTimestampMilliseconds)
        malformed(u"timestamp"_s);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(*wholeNumber(value), systemZone());
    if (!time.isValid())
        malformed(u"timestamp"_s);
    return time;
}

QStringList addressList(const QJsonObject &record)
{
    const QJsonValue value = record.value("addresses"_L1);
    if (absent(value))
        return {};
    if (!value.isArray())
        malformed(u"addresses"_s);
    QStringList result;
    for (const QJsonValue element : value.toArray()) {
        if (!element.isString())
            malformed(u"addresses"_s);
        result.append(element.toString());
    }
    return result;
}

} // namespace

TrafficSample TrafficSample::fromJson(const QJsonObject &record)
{
    TrafficSample sample;
    sample.available = literalTrue(record, "available"_L1);
    sample.connected = literalTrue(record, "connected"_L1);
    sample.id = text(record, "id"_L1);
    sample.received = counter(record, "received"_L1);
    sample.sent = counter(record, "sent"_L1);
    sample.timestamp = readingTime(record);
    sample.addresses = addressList(record);
    sample.stoppedByUser = literalTrue(record, "stoppedByUser"_L1);
    return sample;
}

TrafficSample TrafficSample::placeholder(QDateTime now)
{
    TrafficSample sample;
    sample.timestamp = std::move(now);
    return sample;
}

} // namespace kavri
