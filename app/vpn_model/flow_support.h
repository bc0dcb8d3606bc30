#pragma once

#include "errors.h"
#include "vpn_model.h"

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace kavri {

// A flow met a disposed or deleted model after an await; it unwinds without touching it.
class ModelGone : public std::exception
{
public:
    const char *what() const noexcept override { return "the session model is gone"; }
};

// One refresh in flight, shared by every caller of refresh().
class RefreshRun : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr failure;
Q_SIGNALS:
    void finished();
};

// The account service said the session has ended (status 401).
inline bool isSessionEnd(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const AccountError &accountError) {
        return accountError.status() == 401;
    } catch (...) {
        return false;
    }
}

// Awaits `task` while holding `owner`, so the object that runs the task outlives it.
template<typename T>
QCoro::Task<T> keepingAlive([[maybe_unused]] std::shared_ptr<void> owner, QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

} // namespace kavri
