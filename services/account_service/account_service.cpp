/*
 * Takes a request through its whole path: the /dev controls and the sessions page are served first
 * and bypass log and scenario. Other requests are logged, may be answered by a scenario override,
 * and otherwise go to AccountApi. The parts share one AccountWorld.
 */
#include "account_service.h"

using namespace Qt::StringLiterals;

namespace kavri::service {

AccountService::AccountService(ServiceOptions options, std::function<int()> heldConnections)
    : m_world(std::move(options)),
      m_api(m_world),
      m_devControls(m_world, m_scenario, m_log, std::move(heldConnections)),
      m_tunnelUsage(m_world, m_world.options().tunnelStateDir),
      m_sessionsPage(m_world)
{}

std::optional<HttpResponse> AccountService::handle(const HttpRequest &request)
{
    if (request.path == u"/dev"_s || request.path.startsWith(u"/dev/"_s)) {
        if (!m_world.options().devControls)
            return HttpResponse::error(404, u"There is no such endpoint."_s);
        return m_devControls.handle(request);
    }
    if (request.method == u"GET"_s && request.path == u"/"_s)
        return m_sessionsPage.render(m_api.sessionOf(request));
    // Runs ahead of the answer, so that usage it adds already counts for this request.
    m_tunnelUsage.count();
    const QString operation = AccountApi::operationOf(request);
    const auto session = m_api.sessionOf(request);
    m_log.record(request, operation, session ? session->value(u"id"_s) : QJsonValue(QJsonValue::Null));

    const auto override = m_scenario.take(operation);
    if (override && override->replacesAnswer())
        return override->answer();
    HttpResponse response = m_api.handle(operation, request);
    // Without a replacement answer, the override only adds cookies and a delay.
    if (override) {
        for (const QByteArray &cookie : override->setCookies)
            response.addHeader("Set-Cookie", cookie);
        response.delayMs = override->delayMs;
    }
    return response;
}

} // namespace kavri::service
