#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kavri {

using std::chrono::milliseconds;

// A periodic timer started by a Clock; it stops for good when stopped or destroyed.
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The one source of time for the model and the service clients: wall-clock time, a monotonic
// reading, awaitable sleeps and periodic timers. Production runs on Qt's clocks; tests advance a
// virtual clock by hand.
//
// A clock that is destroyed wakes every sleeper still waiting, so no coroutine frame is left
// suspended forever; the woken flows find their owner disposed and return. A sleep started while
// the clock is being destroyed fails with ClockStopped.
class Clock
{
public:
    Clock() = default;
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Wall-clock time in milliseconds since the epoch, cheap enough to read many times over.
    virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // Monotonic time since the clock was made.
    virtual milliseconds elapsed() const = 0;
    QCoro::Task<> sleep(milliseconds duration);
    virtual std::unique_ptr<ClockTimer> startTimer(milliseconds interval, std::function<void()> tick) = 0;

protected:
    using SleeperId = quint64;
    // Called when a sleep begins; the implementation calls wake(id) when it is due.
    virtual void scheduleWake(SleeperId id, milliseconds duration) = 0;
    virtual void cancelWake(SleeperId id) = 0;
    void wake(SleeperId id);
    // Derived destructors call this first, while their scheduling state still exists.
    void wakeAllSleepers();

private:
    class SleepAwaiter;
    std::map<SleeperId, std::coroutine_handle<>> m_sleepers;
    SleeperId m_nextSleeper = 1;
    bool m_stopping = false;
};

class ClockStopped : public std::runtime_error
{
public:
    ClockStopped() : std::runtime_error("the clock was stopped") {}
};

// Measures monotonic time on the given clock, from its creation unless made stopped. A stopped
// stopwatch reads zero.
class Stopwatch
{
public:
    explicit Stopwatch(const Clock &clock) : m_clock(clock), m_start(clock.elapsed()) {}
    static Stopwatch stopped(const Clock &clock) { return Stopwatch(clock, std::nullopt); }

    milliseconds elapsed() const { return m_start ? m_clock.elapsed() - *m_start : milliseconds::zero(); }
    bool running() const { return m_start.has_value(); }
    // From zero, running.
    void restart() { m_start = m_clock.elapsed(); }
    // From zero, unless it runs already.
    void start()
    {
        if (!m_start)
            restart();
    }
    // Stopped at zero.
    void stop() { m_start.reset(); }

private:
    Stopwatch(const Clock &clock, std::optional<milliseconds> start) : m_clock(clock), m_start(start) {}
    const Clock &m_clock;
    std::optional<milliseconds> m_start;
};

// Qt's clocks: QDateTime for wall-clock time, QElapsedTimer for monotonic time, QTimer for waits.
class SystemClock final : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;

    QDateTime now() const override;
    qint64 nowMs() const override;
    milliseconds elapsed() const override;
    std::unique_ptr<ClockTimer> startTimer(milliseconds interval, std::function<void()> tick) override;

protected:
    void scheduleWake(SleeperId id, milliseconds duration) override;
    void cancelWake(SleeperId id) override;

private:
    QElapsedTimer m_monotonic;
    mutable std::optional<qint64> m_wallAnchor; // wall clock, ms since the epoch, read at...
    mutable milliseconds m_monotonicAnchor{0};  // ...this monotonic time
    std::map<SleeperId, std::unique_ptr<QTimer>> m_wakeTimers;
};

} // namespace kavri
