#pragma once

#include "core/async/outcome.h"

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace kavri {

// A flow was stopped at an await: what it belongs to ended or moved on while it waited. It unwinds
// without touching its owner.
class FlowStopped : public std::exception
{
public:
    const char *what() const noexcept override { return "the flow was stopped"; }
};

class FlowGuard;

// What the flows of one owner belong to: a run of epochs (the owner's sessions, say) that ends
// for good when the owner closes it or is destroyed. renew() begins the next epoch.
class FlowScope
{
public:
    FlowScope() = default;
    FlowScope(const FlowScope &) = delete;
    FlowScope &operator=(const FlowScope &) = delete;

    void renew() { ++m_state->epoch; }
    void close() { m_state->closed = true; }
    quint64 epoch() const { return m_state->epoch; }

    // Holds while the scope is open and the current epoch lasts.
    FlowGuard epochGuard() const;
    // Holds while the scope is open, whatever the epoch.
    FlowGuard lifeGuard() const;

private:
    friend class FlowGuard;
    struct State
    {
        quint64 epoch = 0;
        bool closed = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A flow's one liveness rule: every await goes through its guard, `co_await guard(step())`, and
// the flow goes on after it only while the guard holds; otherwise the await fails with
// FlowStopped, whatever the step's outcome.
class FlowGuard
{
public:
    bool holds() const
    {
        const auto state = m_state.lock();
        return state && !state->closed && (!m_epoch || state->epoch == *m_epoch);
    }

    template<typename T>
    QCoro::Task<T> operator()(QCoro::Task<T> step) const
    {
        return checked(*this, std::move(step));
    }

private:
    friend class FlowScope;
    FlowGuard(const std::shared_ptr<FlowScope::State> &state, std::optional<quint64> epoch)
        : m_state(state), m_epoch(epoch)
    {}

    template<typename T>
    static QCoro::Task<T> checked(FlowGuard guard, QCoro::Task<T> step)
    {
        Outcome<T> outcome = co_await outcomeOf(std::move(step));
        if (!guard.holds())
            throw FlowStopped();
        co_return outcome.take();
    }

    std::weak_ptr<const FlowScope::State> m_state;
    std::optional<quint64> m_epoch;
};

inline FlowGuard FlowScope::epochGuard() const
{
    return FlowGuard(m_state, m_state->epoch);
}

inline FlowGuard FlowScope::lifeGuard() const
{
    return FlowGuard(m_state, std::nullopt);
}

// Awaits a step of `owner` while keeping the owner alive, so a step in flight outlives whoever
// dropped the owner meanwhile.
template<typename T>
QCoro::Task<T> holding([[maybe_unused]] std::shared_ptr<void> owner, QCoro::Task<T> step)
{
    co_return co_await std::move(step);
}

// The failure is a stop, not a failure of the step itself.
inline bool wasStopped(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const FlowStopped &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace kavri
