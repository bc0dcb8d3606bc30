/*
 * Static forwarders let tests read the model's state, reach its account client and run its private
 * coroutines directly. VpnModel has to grant this class friendship. The references returned stay
 * valid only while the model and its client live.
 */
#pragma once

#include "account/account_client.h"
#include "vpn_model/vpn_model.h"

#include <functional>

namespace kavri {

// Reaches the model's private flows and fields for tests.
class VpnModelTestAccess
{
public:
    static VpnModelState &state(VpnModel &model) { return model.m_state; }
    static AccountClient &accountClient(VpnModel &model) { return *model.m_accountClient; }
    static void sample(VpnModel &model, const TrafficSample &sample) { model.handleTelemetrySample(sample); }
    static QCoro::Task<> maintain(VpnModel &model) { return model.maintainConnection(); }
    static QCoro::Task<> handleSessionEnded(VpnModel &model) { return model.handleSessionEnded(); }
    static QCoro::Task<> action(VpnModel &model, std::function<QCoro::Task<>()> work)
    {
        return model.action(std::move(work));
    }
};

} // namespace kavri
