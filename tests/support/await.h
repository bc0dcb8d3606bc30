#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kavri::test {

// A test's await ran past its watchdog: the awaited work never finished.
class WatchdogExpired : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::chrono::milliseconds defaultWatchdog{20'000};

namespace detail {

template<typename T>
struct AwaitState
{
    QEventLoop loop;
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

// A free function, not a lambda: the frame owns the task and shares the state, so it stays
// sound even when it finishes after the waiting test has given up.
template<typename T>
QCoro::Task<> driveToEnd(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value = co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

} // namespace detail

// Runs `task` to completion in a local event loop and returns its result (or rethrows its
// failure). A task that is still running after `watchdog` throws WatchdogExpired naming `what`,
// so a hung await fails its test instead of hanging the suite.
template<typename T>
T awaitTask(QCoro::Task<T> task, const char *what = "awaited task",
            std::chrono::milliseconds watchdog = defaultWatchdog)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::driveToEnd<T>(std::move(task), state);
    if (!state->done) {
        QTimer watchdogTimer;
        watchdogTimer.setSingleShot(true);
        QObject::connect(&watchdogTimer, &QTimer::timeout, &state->loop, &QEventLoop::quit);
        watchdogTimer.start(watchdog);
        state->loop.exec();
    }
    if (!state->done) {
        throw WatchdogExpired(QStringLiteral("%1 did not finish within %2 ms")
                                  .arg(QString::fromUtf8(what))
                                  .arg(watchdog.count())
                                  .toStdString());
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Spins the event loop until `condition` holds, or fails with WatchdogExpired.
template<typename Condition>
void waitUntil(Condition condition, const char *what = "condition",
               std::chrono::milliseconds watchdog = defaultWatchdog)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > watchdog.count())
            throw WatchdogExpired(QStringLiteral("%1 did not hold within %2 ms")
                                      .arg(QString::fromUtf8(what))
                                      .arg(watchdog.count())
                                      .toStdString());
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
}

} // namespace kavri::test
