#pragma once

#include <coroutine>
#include <utility>

namespace kavri {

// A coroutine that starts at once and lives exactly as long as its owner: destroying the owner
// destroys the frame, finished or still waiting. For endless loops an object runs for itself
// (a detached task would outlive it and leak whatever it waits on).
class OwnedCoroutine
{
public:
    struct promise_type
    {
        OwnedCoroutine get_return_object() { return OwnedCoroutine(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // A loop that fails simply ends; nothing awaits it.
        void unhandled_exception() noexcept {}
    };

    OwnedCoroutine(OwnedCoroutine &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    ~OwnedCoroutine()
    {
        if (m_handle)
            m_handle.destroy();
    }

private:
    using Handle = std::coroutine_handle<promise_type>;
    explicit OwnedCoroutine(Handle handle) : m_handle(handle) {}

    Handle m_handle;
};

} // namespace kavri
