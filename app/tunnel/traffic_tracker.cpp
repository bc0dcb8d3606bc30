#include "tunnel/traffic_sample.h"

namespace kavri {

namespace {

// Rates come from consecutive readings of one running tunnel whose counters did not go back.
bool continuesTunnel(const TrafficSample &previous, const TrafficSample &sample)
{
    return sample.available && sample.connected && previous.available && previous.connected &&
        previous.id == sample.id && sample.received >= previous.received && sample.sent >= previous.sent;
}

bool breaksHistory(const std::optional<TrafficSample> &previous, const TrafficSample &sample)
{
    if (!sample.connected)
        return true;
    return previous &&
        (previous->id != sample.id || sample.received < previous->received || sample.sent < previous->sent);
}

} // namespace

void TrafficTracker::add(const TrafficSample &sample)
{
    m_rate.reset();
    if (m_latest && continuesTunnel(*m_latest, sample)) {
        const double seconds = double(m_latest->timestamp.msecsTo(sample.timestamp)) / 1000.0;
        if (seconds > 0 && seconds < 10) {
            m_rate = TrafficRate{double(sample.received - m_latest->received) / seconds,
                                 double(sample.sent - m_latest->sent) / seconds};
            m_history.push_back(*m_rate);
            if (m_history.size() > maxHistory)
                m_history.pop_front();
        }
    }
    if (breaksHistory(m_latest, sample))
        m_history.clear();
    m_latest = sample;
}

} // namespace kavri
