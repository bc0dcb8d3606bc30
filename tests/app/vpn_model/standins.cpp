// Stand-ins for service client parts that are built elsewhere; only the model's fakes use them.
#include "account_client.h"
#include "traffic_sample.h"
#include "tunnel_runtime.h"

#include <stdexcept>

namespace kavri {

AccountClient::AccountClient(PlatformContext platform, QString origin, Limits limits)
    : m_platform(std::move(platform)), m_origin(std::move(origin)), m_limits(limits)
{
}

QCoro::Task<QJsonObject> AccountClient::request(QString, std::optional<QJsonObject>, std::optional<QString>)
{
    // The co_return below is never reached, but it makes this function a coroutine, so the
    // exception is kept in the task and surfaces when it is awaited.
    throw std::logic_error("not available in model tests");
    co_return {};
}

QCoro::Task<QJsonObject> AccountClient::store(QString, QString)
{
    throw std::logic_error("not available in model tests");
    co_return {};
}

void TrafficTracker::add(const TrafficSample &sample)
{
    // Each sample replaces the one before it; no history or rate is built up.
    m_latest = sample;
}

QString appRoutingStateName(AppRoutingState state)
{
    // Indexed by the enumerator's value without a range check, so the order must follow
    // AppRoutingState.
    static const char *const names[] = {"disabled", "unavailable", "ready", "active", "paused"};
    return QString::fromLatin1(names[int(state)]);
}

} // namespace kavri
