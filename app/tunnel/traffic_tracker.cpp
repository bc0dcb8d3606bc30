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

TrafficRate rateOver(const TrafficSample &from, const TrafficSample &to, double seconds)
{
    return {double(to.received - from.received) / seconds, double(to.sent - from.sent) / seconds};
}

} // namespace

void TrafficTracker::add(const TrafficSample &sample)
{
    m_rate.reset();
    if (m_latest && continuesTunnel(*m_latest, sample)) {
        const double seconds = double(m_latest->timestamp.msecsTo(sample.timestamp)) / 1000.0;
        if (seconds > 0 && seconds < 10)
            m_rate = rateOver(*m_latest, sample, seconds);
    }
    addHistoryPoint(sample);
    if (breaksHistory(m_latest, sample))
        m_history.clear();
    m_latest = sample;
}

void TrafficTracker::addHistoryPoint(const TrafficSample &sample)
{
    // A sample without a rate begins the next point afresh; rates since its start make the point
    // once they span about a second, as their average.
    if (!m_rate || !m_pointStart) {
        m_pointStart = sample;
        return;
    }
    const qint64 spanMs = m_pointStart->timestamp.msecsTo(sample.timestamp);
    if (spanMs < historyStepMs)
        return;
    m_history.push_back(rateOver(*m_pointStart, sample, double(spanMs) / 1000.0));
    if (m_history.size() > maxHistory)
        m_history.pop_front();
    m_pointStart = sample;
}

} // namespace kavri
