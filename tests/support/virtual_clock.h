#pragma once

#include "core/clock.h"

#include <map>
#include <tuple>

namespace kavri::test {

// A clock that moves only when the test advances it. Due sleeps and timer ticks fire in time
// order (ties in the order they were scheduled), and a timer due twice within one advance fires
// twice. Timers it hands out must not outlive it.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(QDateTime start = defaultStart());
    ~VirtualClock() override;

    QDateTime now() const override;
    milliseconds elapsed() const override;
    std::unique_ptr<ClockTimer> startTimer(milliseconds interval, std::function<void()> tick) override;

    // Moves time forward by `duration`, firing everything that falls due on the way.
    void advance(milliseconds duration);
    // How many sleeps and active timers are waiting.
    int pendingSleeps() const { return int(m_sleeperDue.size()); }
    int activeTimers() const;

    static QDateTime defaultStart();

protected:
    void scheduleWake(SleeperId id, milliseconds duration) override;
    void cancelWake(SleeperId id) override;

private:
    friend class VirtualTimer;
    struct TimerState
    {
        milliseconds interval;
        std::function<void()> tick;
        bool active = true;
    };
    enum class Kind { Wake, Tick };
    // (due, order of scheduling) → what fires
    using Key = std::tuple<milliseconds, quint64>;
    struct Event
    {
        Kind kind;
        quint64 id;
    };

    void schedule(milliseconds due, Kind kind, quint64 id);

    QDateTime m_start;
    milliseconds m_now{0};
    quint64 m_order = 0;
    quint64 m_nextTimer = 1;
    bool m_advancing = false;
    std::map<Key, Event> m_queue;
    std::map<SleeperId, Key> m_sleeperDue;
    std::map<quint64, TimerState> m_timers;
};

} // namespace kavri::test
