/*
 * Reads overrides from JSON, hands them out per operation until their count runs out, and builds
 * the substitute HTTP response. Scenario::take gives its caller a copy, and answer works from that
 * copy alone. Optionals left empty by fromJson are how answer knows which kind of reply was asked
 * for.
 */
#include "scenario.h"

#include <QJsonArray>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri::service {

EndpointOverride EndpointOverride::fromJson(const QJsonObject &json)
{
    EndpointOverride override;
    if (json.contains(u"status"_s)) {
        // A status that is not a number becomes -1 and so fails the range check too.
        const int status = json.value(u"status"_s).toInt(-1);
        if (status < 100 || status > 599)
            throw std::invalid_argument("status must be an HTTP status");
        override.status = status;
    }
    if (json.contains(u"error"_s))
        override.error = json.value(u"error"_s).toString();
    if (json.contains(u"body"_s))
        override.body = json.value(u"body"_s).toString().toUtf8();
    // Read after "body", so it wins when both are given.
    if (json.contains(u"body_base64"_s)) {
        const auto decoded = QByteArray::fromBase64Encoding(json.value(u"body_base64"_s).toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw std::invalid_argument("body_base64 must be base64");
        override.body = decoded.decoded;
    }
    if (json.contains(u"redirect"_s))
        override.redirect = json.value(u"redirect"_s).toString();
    override.silent = json.value(u"silent"_s).toBool();
    override.stallBody = json.value(u"stall_body"_s).toBool();
    override.drop = json.value(u"drop"_s).toBool();
    override.endlessBody = json.value(u"endless_body"_s).toBool();
    override.delayMs = std::max(0, json.value(u"delay_ms"_s).toInt());
    for (const QJsonValue &cookie : json.value(u"set_cookies"_s).toArray()) {
        const QByteArray line = cookie.toString().toUtf8();
        // A line break inside the value would end the header line early and start another one.
        if (line.contains('\r') || line.contains('\n'))
            throw std::invalid_argument("a cookie must be one line");
        override.setCookies.append(line);
    }
    override.remaining = json.value(u"times"_s).toInt(-1);
    return override;
}

std::optional<HttpResponse> EndpointOverride::answer() const
{
    if (silent)
        return std::nullopt;
    HttpResponse response;
    // A redirect wins over a body, and a body over an error text. The status only replaces the
    // default of the chosen kind: an error alone gives 500, with status 503 it gives 503.
    if (redirect) {
        response = HttpResponse::error(status.value_or(302), error.value_or(u"This address has moved."_s));
        response.addHeader("Location", redirect->toUtf8());
    } else if (body) {
        response.status = status.value_or(200);
        response.addHeader("Content-Type", "application/json; charset=utf-8");
        response.body = *body;
    } else if (error) {
        response = HttpResponse::error(status.value_or(500), *error);
    } else {
        response = HttpResponse::json({}, status.value_or(200));
    }
    response.stallBody = stallBody;
    response.drop = drop;
    response.endlessBody = endlessBody;
    response.delayMs = delayMs;
    return response;
}

std::optional<EndpointOverride> Scenario::take(const QString &operation)
{
    auto found = m_overrides.find(operation);
    if (found == m_overrides.end())
        return std::nullopt;
    // Copied first because erasing invalidates the iterator. With "times" 2, the first call leaves
    // 1, the second reaches 0 and erases the entry, and the third finds nothing; -1 is not counted
    // down.
    EndpointOverride override = *found;
    if (found->remaining > 0 && --found->remaining == 0)
        m_overrides.erase(found);
    return override;
}

} // namespace kavri::service
