#pragma once

#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

namespace kavri {

// A one-shot completion that any number of coroutines await: finished once, with or without a
// failure; later finishes change nothing. Awaiting a finished completion goes on at once.
// Waiters are resumed inside finish(), in the order they began to wait.
class Completion
{
public:
    Completion() = default;
    Completion(const Completion &) = delete;
    Completion &operator=(const Completion &) = delete;
    ~Completion()
    {
        for (Awaiter *waiter : m_waiters)
            waiter->m_completion = nullptr;
    }

    bool done() const { return m_done; }
    std::exception_ptr failure() const { return m_failure; }

    void finish(std::exception_ptr failure = {})
    {
        if (m_done)
            return;
        m_done = true;
        m_failure = std::move(failure);
        std::vector<std::coroutine_handle<>> resumptions;
        for (Awaiter *waiter : std::exchange(m_waiters, {})) {
            waiter->m_completion = nullptr;
            resumptions.push_back(waiter->m_waiter);
        }
        // Nothing of this object is touched from here on: a waiter may let go of it.
        for (const std::coroutine_handle<> waiter : resumptions)
            waiter.resume();
    }

    class Awaiter
    {
    public:
        explicit Awaiter(Completion &completion) : m_completion(&completion) {}
        Awaiter(const Awaiter &) = delete;
        Awaiter &operator=(const Awaiter &) = delete;
        // A frame destroyed while it waits leaves the list, so it is never resumed.
        ~Awaiter()
        {
            if (!m_completion)
                return;
            auto &waiters = m_completion->m_waiters;
            std::erase(waiters, this);
        }
        bool await_ready() const noexcept { return !m_completion || m_completion->m_done; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            m_waiter = waiter;
            m_completion->m_waiters.push_back(this);
        }
        void await_resume() noexcept { m_completion = nullptr; }

    private:
        friend class Completion;
        Completion *m_completion;
        std::coroutine_handle<> m_waiter;
    };

    Awaiter operator co_await() { return Awaiter(*this); }

private:
    std::vector<Awaiter *> m_waiters;
    std::exception_ptr m_failure;
    bool m_done = false;
};

} // namespace kavri
