#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <utility>

namespace kavri {

// Lets a coroutine sleep until something it watches (a child process, a socket, a timer) has
// news. notify() may be called from any signal handler; the waiting coroutine is resumed later
// from the event loop, never inside the signal that reported the news, so it may delete the
// sender. A Wakeup destroyed while its coroutine waits (the frame itself is being destroyed)
// drops the pending resume, so a dead frame is never resumed.
class Wakeup
{
public:
    Wakeup() = default;
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    void notify()
    {
        m_pending = true;
        if (!m_waiter || m_posted)
            return;
        m_posted = true;
        const std::weak_ptr<char> alive = m_alive;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive] {
                if (alive.expired())
                    return;
                m_posted = false;
                if (const auto waiter = std::exchange(m_waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

    class Awaiter
    {
    public:
        explicit Awaiter(Wakeup &wakeup) : m_wakeup(wakeup) {}
        bool await_ready() const noexcept { return m_wakeup.m_pending; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept
        {
            m_wakeup.m_waiter = waiter;
            if (m_wakeup.m_pending)
                m_wakeup.notify();
        }
        void await_resume() noexcept { m_wakeup.m_pending = false; }

    private:
        Wakeup &m_wakeup;
    };

    // Completes at once when there was news since the last wait.
    Awaiter operator co_await() { return Awaiter(*this); }

private:
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    std::coroutine_handle<> m_waiter;
    bool m_pending = false;
    bool m_posted = false;
};

} // namespace kavri
