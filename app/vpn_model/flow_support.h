#pragma once

#include "account/account_storage.h"
#include "core/async/completion.h"
#include "core/async/flow_guard.h"
#include "core/async/outcome.h"
#include "core/errors.h"
#include "vpn_model/vpn_model.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace kavri {

// One refresh run, shared by the callers of refresh() of the session it was started in.
struct RefreshRun
{
    explicit RefreshRun(FlowGuard session) : session(session) {}
    FlowGuard session;
    Completion done;
};

// Raises one of the state's flags (`busy`, `maintaining`, `verifying`) for the length of a flow
// and lowers it, with a notification, on every way out, as long as the model exists.
class VpnModel::RaisedFlag
{
public:
    RaisedFlag(VpnModel &model, bool VpnModelState::*flag) : m_model(&model), m_flag(flag)
    {
        model.m_state.*flag = true;
    }
    RaisedFlag(const RaisedFlag &) = delete;
    RaisedFlag &operator=(const RaisedFlag &) = delete;
    ~RaisedFlag()
    {
        if (!m_model)
            return;
        m_model->m_state.*m_flag = false;
        m_model->notifyListeners();
    }

private:
    QPointer<VpnModel> m_model;
    bool VpnModelState::*m_flag;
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

template<typename Action, typename... Inputs>
auto VpnModel::stored(Action action, Inputs... inputs)
{
    return holding(m_accountClient, action(m_accountClient.get(), std::move(inputs)...));
}

} // namespace kavri
