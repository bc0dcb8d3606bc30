#pragma once

#include "devserver/http_message.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kavri::service {

// The recent requests of the public endpoints, for tests to check what the client sent: the
// method, path, envelope headers, whether a session cookie came and whose session it was, and
// the body. Cookie values are never kept.
class RequestLog
{
public:
    void record(const HttpRequest &request, const QString &operation, const QJsonValue &sessionId);
    QJsonArray entries() const { return m_entries; }
    void clear() { m_entries = {}; }

private:
    QJsonArray m_entries;
};

} // namespace kavri::service
