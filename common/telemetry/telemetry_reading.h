#pragma once

#include <QJsonObject>

#include <chrono>

namespace kavri::telemetry {

// The time between the timed lines: $KAVRI_TELEMETRY_INTERVAL_MS when it is a positive whole
// number of milliseconds, else a second.
std::chrono::milliseconds intervalFromEnvironment();

// Whether two readings say the same of the tunnel's state and addresses, whatever their
// counters and time: a reading that differs is written at once.
bool sameTunnelState(const QJsonObject &a, const QJsonObject &b);

} // namespace kavri::telemetry
