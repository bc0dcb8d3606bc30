#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace kavri {

// One telemetry reading.
struct TrafficSample
{
    bool available = false;
    bool connected = false;
    QString id;
    qint64 received = 0;
    qint64 sent = 0;
    QDateTime timestamp; // local time: in the system's time zone
    QStringList addresses;
    bool stoppedByUser = false;

    // Throws FormatError for a malformed record.
    static TrafficSample fromJson(const QJsonObject &record);
    // What the telemetry stream delivers between runs: readings unavailable.
    static TrafficSample placeholder(QDateTime now);
};

struct TrafficRate
{
    double download = 0; // received bytes per second
    double upload = 0;   // sent bytes per second
    bool operator==(const TrafficRate &) const = default;
};

// The latest sample, the rate since the one before it, and the recent history (at most 60
// points, oldest first). Telemetry also writes a line at once when the tunnel changes, so samples
// may come closer than a second; the history, drawn as a point a second, takes one point per
// second or so: the average rate since the sample that ended the point before.
class TrafficTracker
{
public:
    static constexpr std::size_t maxHistory = 60;
    // Timed lines come a second apart, give or take their timer's slack.
    static constexpr qint64 historyStepMs = 900;

    void add(const TrafficSample &sample);
    const std::optional<TrafficSample> &latest() const { return m_latest; }
    const std::optional<TrafficRate> &rate() const { return m_rate; }
    const std::deque<TrafficRate> &history() const { return m_history; }

private:
    void addHistoryPoint(const TrafficSample &sample);

    std::optional<TrafficSample> m_latest;
    std::optional<TrafficSample> m_pointStart; // where the next history point's span begins
    std::optional<TrafficRate> m_rate;
    std::deque<TrafficRate> m_history;
};

} // namespace kavri
