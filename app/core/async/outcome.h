#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace kavri {

// What a task ended with: its value, or the failure it threw, kept to be looked at later.
template<typename T>
class Outcome
{
public:
    static Outcome of(T value) { return Outcome(std::move(value), {}); }
    static Outcome failed(std::exception_ptr failure) { return Outcome(std::nullopt, std::move(failure)); }

    bool succeeded() const { return !m_failure; }
    const std::exception_ptr &failure() const { return m_failure; }
    // The value, or the failure thrown again.
    T take()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::move(*m_value);
    }
    // The value, or `fallback` after a failure.
    T valueOr(T fallback) { return m_failure ? std::move(fallback) : std::move(*m_value); }

private:
    Outcome(std::optional<T> value, std::exception_ptr failure)
        : m_value(std::move(value)), m_failure(std::move(failure))
    {}
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

template<>
class Outcome<void>
{
public:
    static Outcome of() { return Outcome({}); }
    static Outcome failed(std::exception_ptr failure) { return Outcome(std::move(failure)); }

    bool succeeded() const { return !m_failure; }
    const std::exception_ptr &failure() const { return m_failure; }
    void take() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    explicit Outcome(std::exception_ptr failure) : m_failure(std::move(failure)) {}
    std::exception_ptr m_failure;
};

// Runs the task to its end and keeps its failure instead of throwing it.
template<typename T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Outcome<void>::of();
        } else {
            co_return Outcome<T>::of(co_await std::move(task));
        }
    } catch (...) {
        co_return Outcome<T>::failed(std::current_exception());
    }
}

} // namespace kavri
