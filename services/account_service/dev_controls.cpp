/*
 * Answers the development requests by reading or changing the account world, the scenario and the
 * request log, which are held by reference and must outlive this object. handle() picks a control
 * by method and path, and the larger controls have their own private method. Both ways of
 * resetting return to one copy of the options, taken at construction.
 */
#include "dev_controls.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri::service {

// Construct this once the world's options have their starting values, because a reset undoes
// whatever is changed in them afterwards.
DevControls::DevControls(AccountWorld &world, Scenario &scenario, RequestLog &log, std::function<int()> heldConnections)
    : m_world(world),
      m_scenario(scenario),
      m_log(log),
      m_heldConnections(std::move(heldConnections)),
      m_startOptions(world.options())
{}

// Method and path must both match, so a known path with another method, such as DELETE on
// /dev/clock, ends in the 404 at the bottom.
HttpResponse DevControls::handle(const HttpRequest &request)
{
    const QString &path = request.path;
    const bool get = request.method == u"GET"_s;
    const bool post = request.method == u"POST"_s;
    if (get && path == u"/dev/codes"_s)
        return codes(request);
    if (post && path == u"/dev/scenario"_s) {
        const auto body = request.jsonBody();
        if (!body)
            return HttpResponse::error(400, u"The scenario must be a JSON object."_s);
        return applyScenario(*body);
    }
    if ((get || post) && path == u"/dev/clock"_s)
        return clock(request);
    if (get && path == u"/dev/requests"_s)
        return HttpResponse::json({{u"requests"_s, m_log.entries()}});
    if (request.method == u"DELETE"_s && path == u"/dev/requests"_s) {
        m_log.clear();
        return HttpResponse::json({});
    }
    if (get && path == u"/dev/stats"_s)
        return HttpResponse::json({{u"held_connections"_s, m_heldConnections()}});
    if (post && path == u"/dev/reset"_s)
        return reset();
    return HttpResponse::error(404, u"There is no such development control."_s);
}

HttpResponse DevControls::codes(const HttpRequest &request)
{
    const QString email = request.query.queryItemValue(u"email"_s, QUrl::FullyDecoded);
    const auto code = m_world.latestCode(email);
    if (!code)
        return HttpResponse::error(404, u"No code is waiting for this address."_s);
    return HttpResponse::json({{u"email"_s, email}, {u"code"_s, code->first}, {u"challenge_id"_s, code->second}});
}

// Applies the keys in a fixed order with no rollback. When a std::invalid_argument is thrown, the
// 400 leaves the options and endpoint entries set before it in place, and the steps after it are
// not reached.
HttpResponse DevControls::applyScenario(const QJsonObject &body)
{
    try {
        // Comes first so that one request can return to the starting options and then set its own
        // values on top. Unlike reset(), this leaves the request log and the accounts alone.
        if (body.value(u"reset"_s).toBool()) {
            m_scenario.clear();
            m_world.options() = m_startOptions;
        }
        ServiceOptions &options = m_world.options();
        // A missing key leaves its option as it was. toInt() gives 0 for anything but a whole
        // number, so -3, 2.5 and "2" all end as 0.
        if (body.contains(u"assignment_polls"_s))
            options.assignmentPolls = std::max(0, body.value(u"assignment_polls"_s).toInt());
        if (body.contains(u"switch_supported"_s))
            options.switchSupported = body.value(u"switch_supported"_s).toBool();
        if (body.contains(u"device_limit"_s))
            options.deviceLimit = std::max(0, body.value(u"device_limit"_s).toInt());
        const QJsonObject endpoints = body.value(u"endpoints"_s).toObject();
        for (auto it = endpoints.begin(); it != endpoints.end(); ++it) {
            if (it.value().isNull())
                m_scenario.set(it.key(), {});
            else
                m_scenario.set(it.key(), EndpointOverride::fromJson(it.value().toObject()));
        }
        if (body.value(u"end_sessions"_s).toBool())
            m_world.endAllSessions();
        if (body.value(u"renew_sessions"_s).toBool())
            m_world.makeSessionsDueForRenewal();
        if (body.value(u"exhausted"_s).toBool())
            m_world.exhaustAll();
        if (body.value(u"expired"_s).toBool())
            m_world.expireAll();
        if (const QString device = body.value(u"revoke_device"_s).toString(); !device.isEmpty())
            m_world.revokeDevice(device);
    } catch (const std::invalid_argument &bad) {
        return HttpResponse::error(400, QString::fromUtf8(bad.what()));
    }
    return HttpResponse::json({{u"ok"_s, true}});
}

HttpResponse DevControls::clock(const HttpRequest &request)
{
    if (request.method == u"POST"_s) {
        const auto body = request.jsonBody();
        if (!body || !body->value(u"advance_seconds"_s).isDouble())
            return HttpResponse::error(400, u"Say how far to move the clock: {\"advance_seconds\": N}."_s);
        // The cast cuts fractions toward zero: 90.7 adds 90 seconds.
        m_world.advanceClock(qint64(body->value(u"advance_seconds"_s).toDouble()));
    }
    return HttpResponse::json({{u"now"_s, double(m_world.now())}});
}

HttpResponse DevControls::reset()
{
    m_scenario.clear();
    m_log.clear();
    m_world.options() = m_startOptions;
    m_world.clear();
    return HttpResponse::json({});
}

} // namespace kavri::service
