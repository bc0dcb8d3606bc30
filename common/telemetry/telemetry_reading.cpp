/*
 * Supplies the pause between telemetry lines and decides whether two readings differ in more than
 * counters and time.
 */
#include "telemetry/telemetry_reading.h"

namespace kavri::telemetry {

std::chrono::milliseconds intervalFromEnvironment()
{
    bool ok = false;
    const int interval = qEnvironmentVariableIntValue("KAVRI_TELEMETRY_INTERVAL_MS", &ok);
    return std::chrono::milliseconds(ok && interval > 0 ? interval : 1000);
}

bool sameTunnelState(const QJsonObject &a, const QJsonObject &b)
{
    QJsonObject stateA = a;
    QJsonObject stateB = b;
    for (const QString &changing : {QStringLiteral("received"), QStringLiteral("sent"), QStringLiteral("timestamp")}) {
        // Removing an absent key does nothing, so a reading without counters can equal one that
        // has them.
        stateA.remove(changing);
        stateB.remove(changing);
    }
    return stateA == stateB;
}

} // namespace kavri::telemetry
