/*
 * Turns due timers into resumed coroutines and supplies the clock built on Qt. A sleep parks its
 * coroutine handle in m_sleepers under a fresh id and asks the derived clock to schedule a wake;
 * when that is due, wake() takes the handle out and resumes it. SystemClock drives this with one
 * single-shot timer per sleeper, and its destructor wakes whoever is still parked while the timer
 * map exists.
 */
#include "core/clock.h"

#include <QTimer>

namespace kavri {

class Clock::SleepAwaiter
{
public:
    SleepAwaiter(Clock &clock, milliseconds duration) : m_clock(clock), m_duration(duration) {}

    bool await_ready() const noexcept { return m_clock.m_stopping; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        const SleeperId id = m_clock.m_nextSleeper++;
        // Stored before the wake is scheduled, so wake(id) finds the handle however soon it comes.
        m_clock.m_sleepers.emplace(id, handle);
        m_clock.scheduleWake(id, m_duration);
    }
    void await_resume() const {}

private:
    Clock &m_clock;
    milliseconds m_duration;
};

QCoro::Task<> Clock::sleep(milliseconds duration)
{
    if (m_stopping)
        throw ClockStopped();
    co_await SleepAwaiter(*this, duration < milliseconds::zero() ? milliseconds::zero() : duration);
}

void Clock::wake(SleeperId id)
{
    const auto it = m_sleepers.find(id);
    if (it == m_sleepers.end())
        return;
    const std::coroutine_handle<> handle = it->second;
    // Erased before resuming, because the coroutine may sleep again at once and change the map.
    m_sleepers.erase(it);
    handle.resume();
}

void Clock::wakeAllSleepers()
{
    // Set before the loop: a woken coroutine that sleeps again gets ClockStopped instead of a new
    // entry, so the map empties.
    m_stopping = true;
    while (!m_sleepers.empty()) {
        const SleeperId id = m_sleepers.begin()->first;
        cancelWake(id);
        wake(id);
    }
}

namespace {

class QtClockTimer final : public ClockTimer
{
public:
    QtClockTimer(milliseconds interval, std::function<void()> tick)
    {
        m_timer.setInterval(interval);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

SystemClock::SystemClock()
{
    m_monotonic.start();
}

SystemClock::~SystemClock()
{
    wakeAllSleepers();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::nowMs() const
{
    // A local-time reading costs time zone look-ups, and a screen rebuild reads the time many
    // times over: read it at most once a second and move it on by monotonic time.
    const milliseconds monotonic = elapsed();
    // With an anchor of 5000 taken at monotonic 200, a call at 900 returns 5700; a call at 1200
    // reads the wall clock afresh. A change to the system time can therefore show up to a second
    // late.
    if (!m_wallAnchor || monotonic - m_monotonicAnchor >= std::chrono::seconds(1) || monotonic < m_monotonicAnchor) {
        m_wallAnchor = now().toMSecsSinceEpoch();
        m_monotonicAnchor = monotonic;
    }
    return *m_wallAnchor + (monotonic - m_monotonicAnchor).count();
}

milliseconds SystemClock::elapsed() const
{
    return milliseconds(m_monotonic.elapsed());
}

std::unique_ptr<ClockTimer> SystemClock::startTimer(milliseconds interval, std::function<void()> tick)
{
    return std::make_unique<QtClockTimer>(interval, std::move(tick));
}

void SystemClock::scheduleWake(SleeperId id, milliseconds duration)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id] {
        // The timer is deleted only after the sleeper has gone on its way.
        auto owned = std::move(m_wakeTimers[id]);
        m_wakeTimers.erase(id);
        // This runs inside the timer's own timeout signal, so deletion waits for the event loop.
        owned.release()->deleteLater();
        wake(id);
    });
    timer->start(duration);
    m_wakeTimers[id] = std::move(timer);
}

void SystemClock::cancelWake(SleeperId id)
{
    m_wakeTimers.erase(id);
}

} // namespace kavri
