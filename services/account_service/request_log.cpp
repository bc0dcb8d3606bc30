/*
 * Turns each recorded request into one JSON object and keeps the objects in arrival order,
 * dropping the oldest past a fixed count. Whether a cookie came is noted as a yes or no, and the
 * session id is supplied by the caller.
 */
#include "request_log.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kavri::service {

namespace {

constexpr qsizetype keptEntries = 500;

QJsonValue headerValue(const HttpRequest &request, const QByteArray &name)
{
    // Null tells a header that was not sent from one sent empty, which gives "".
    if (!request.headers.contains(name))
        return QJsonValue::Null;
    return QString::fromUtf8(request.headers.value(name));
}

} // namespace

void RequestLog::record(const HttpRequest &request, const QString &operation, const QJsonValue &sessionId)
{
    // A body that does not parse to a JSON object, an array included, is stored as text.
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    m_entries.append(QJsonObject{
        {u"method"_s, request.method},
        {u"path"_s, request.path},
        {u"query"_s, request.query.toString()},
        {u"operation"_s, operation},
        {u"origin"_s, headerValue(request, "origin")},
        {u"x_corvane_request"_s, headerValue(request, "x-corvane-request")},
        {u"x_corvane_client"_s, headerValue(request, "x-corvane-client")},
        {u"content_type"_s, headerValue(request, "content-type")},
        {u"has_cookie_header"_s, request.headers.contains("cookie")},
        {u"session_id"_s, sessionId},
        {u"body"_s, body.isObject() ? QJsonValue(body.object()) : QJsonValue(QString::fromUtf8(request.body))},
    });
    while (m_entries.size() > keptEntries)
        m_entries.removeFirst();
}

} // namespace kavri::service
