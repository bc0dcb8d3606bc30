#pragma once

#include "account/account_storage.h"
#include "core/errors.h"
#include "vpn_model/vpn_model.h"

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

template<typename T>
QCoro::Task<T> VpnModel::guarded([[maybe_unused]] std::shared_ptr<void> owner, QCoro::Task<T> call)
{
    QPointer<VpnModel> self(this);
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> answer;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            answer = true;
        } else {
            answer = co_await std::move(call);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive(self))
        throw ModelGone();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*answer);
}

template<typename Action, typename... Inputs>
auto VpnModel::stored(Action action, Inputs... inputs)
{
    return guarded(m_accountClient, action(m_accountClient.get(), std::move(inputs)...));
}

} // namespace kavri
