#pragma once

#include "account_api.h"
#include "account_world.h"
#include "dev_controls.h"
#include "request_log.h"
#include "scenario.h"
#include "sessions_page.h"
#include "tunnel_usage.h"

#include <functional>
#include <optional>

namespace kavri::service {

// Routes one request: the development controls when they are on, else the public endpoints,
// with the scenario's override for the operation applied first. Every public request is logged.
class AccountService
{
public:
    AccountService(ServiceOptions options, std::function<int()> heldConnections);

    // None means: stay silent.
    std::optional<HttpResponse> handle(const HttpRequest &request);

private:
    AccountWorld m_world;
    AccountApi m_api;
    Scenario m_scenario;
    RequestLog m_log;
    DevControls m_devControls;
    TunnelUsage m_tunnelUsage;
    SessionsPage m_sessionsPage;
};

} // namespace kavri::service
