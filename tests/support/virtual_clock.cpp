/*
 * Keeps simulated time for tests, with sleeps and periodic ticks waiting in one queue ordered by
 * due time and then by scheduling order. Starting a timer or a sleep adds an event, and advance
 * takes events off the front, moving the current time to each before firing it. Timer handles
 * refer to their clock by id and only mark a timer inactive; its record goes when its next queued
 * tick comes up.
 */
#include "virtual_clock.h"

#include <stdexcept>

namespace kavri::test {

class VirtualTimer final : public ClockTimer
{
public:
    VirtualTimer(VirtualClock &clock, quint64 id) : m_clock(clock), m_id(id) {}
    ~VirtualTimer() override { stop(); }
    void stop() override
    {
        // The queued tick stays, so stopping is harmless even inside the timer's own tick, and
        // stopping twice changes nothing.
        if (const auto it = m_clock.m_timers.find(m_id); it != m_clock.m_timers.end())
            it->second.active = false;
    }
    bool isActive() const override
    {
        const auto it = m_clock.m_timers.find(m_id);
        return it != m_clock.m_timers.end() && it->second.active;
    }

private:
    VirtualClock &m_clock;
    quint64 m_id;
};

VirtualClock::VirtualClock(QDateTime start) : m_start(std::move(start)) {}

VirtualClock::~VirtualClock()
{
    // Called in this destructor, while the queue and maps still exist for whatever the woken
    // sleepers do.
    wakeAllSleepers();
}

QDateTime VirtualClock::defaultStart()
{
    return QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::LocalTime);
}

QDateTime VirtualClock::now() const
{
    return m_start.addMSecs(m_now.count());
}

milliseconds VirtualClock::elapsed() const
{
    return m_now;
}

int VirtualClock::activeTimers() const
{
    int count = 0;
    // Counted one by one, because stopped timers stay in the map until their next tick is due.
    for (const auto &[id, timer] : m_timers)
        count += timer.active ? 1 : 0;
    return count;
}

std::unique_ptr<ClockTimer> VirtualClock::startTimer(milliseconds interval, std::function<void()> tick)
{
    // A zero interval would reschedule at the same instant, and advance would never get past it.
    if (interval <= milliseconds::zero())
        throw std::invalid_argument("a periodic timer needs a positive interval");
    const quint64 id = m_nextTimer++;
    m_timers.emplace(id, TimerState{interval, std::move(tick)});
    schedule(m_now + interval, Kind::Tick, id);
    return std::make_unique<VirtualTimer>(*this, id);
}

void VirtualClock::scheduleWake(SleeperId id, milliseconds duration)
{
    // The key is stored under the sleeper's id as well, so cancelWake can find the queue entry;
    // m_order makes each key unique.
    const Key key{m_now + duration, m_order++};
    m_queue.emplace(key, Event{Kind::Wake, id});
    m_sleeperDue.emplace(id, key);
}

void VirtualClock::cancelWake(SleeperId id)
{
    if (const auto it = m_sleeperDue.find(id); it != m_sleeperDue.end()) {
        m_queue.erase(it->second);
        m_sleeperDue.erase(it);
    }
}

void VirtualClock::schedule(milliseconds due, Kind kind, quint64 id)
{
    m_queue.emplace(Key{due, m_order++}, Event{kind, id});
}

void VirtualClock::advance(milliseconds duration)
{
    if (m_advancing)
        throw std::logic_error("VirtualClock::advance called from something it fired");
    m_advancing = true;
    struct Done
    {
        // Clears the flag on an exception too, so a throwing tick does not block later advances.
        bool &flag;
        ~Done() { flag = false; }
    } done{m_advancing};
    const milliseconds target = m_now + duration;
    while (!m_queue.empty() && std::get<0>(m_queue.begin()->first) <= target) {
        const auto [key, event] = *m_queue.begin();
        m_queue.erase(m_queue.begin());
        // Callbacks see their own due time, not the target, and what they schedule counts from it.
        // If that falls due by the target, it fires in this same advance.
        m_now = std::get<0>(key);
        if (event.kind == Kind::Wake) {
            m_sleeperDue.erase(event.id);
            wake(event.id);
            continue;
        }
        const auto timer = m_timers.find(event.id);
        if (timer == m_timers.end())
            continue;
        if (!timer->second.active) {
            m_timers.erase(timer);
            continue;
        }
        // Rescheduled from the due time before the tick runs. With a 2s interval, advance(5s) from
        // 0 ticks at 2s and 4s and leaves the next at 6s.
        schedule(m_now + timer->second.interval, Kind::Tick, event.id);
        // Copied: the tick may stop or start timers, which can move the map's nodes.
        const std::function<void()> tick = timer->second.tick;
        tick();
    }
    m_now = target;
}

} // namespace kavri::test
