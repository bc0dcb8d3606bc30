#pragma once

#include "account_world.h"
#include "devserver/http_message.h"
#include "request_log.h"
#include "scenario.h"

#include <functional>

namespace kavri::service {

// The development-only endpoints under /dev/, served only when the service runs with
// --dev-controls: sign-in codes, scenarios, the service's clock, the request log, and a reset.
class DevControls
{
public:
    DevControls(AccountWorld &world, Scenario &scenario, RequestLog &log, std::function<int()> heldConnections);

    HttpResponse handle(const HttpRequest &request);

private:
    HttpResponse codes(const HttpRequest &request);
    HttpResponse applyScenario(const QJsonObject &body);
    HttpResponse clock(const HttpRequest &request);
    HttpResponse reset();

    AccountWorld &m_world;
    Scenario &m_scenario;
    RequestLog &m_log;
    std::function<int()> m_heldConnections;
    ServiceOptions m_startOptions;
};

} // namespace kavri::service
