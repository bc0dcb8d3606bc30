#pragma once

#include "devserver/http_message.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kavri::service {

// How one operation misbehaves for a while, as the development controls set it: a status with
// an error text, a raw body (for one that is not JSON or not UTF-8), a redirect, silence, a
// body that stops half way, a dropped connection, a body without end, a delay, or extra cookies
// on the normal answer.
struct EndpointOverride
{
    std::optional<int> status;
    std::optional<QString> error;
    std::optional<QByteArray> body;
    std::optional<QString> redirect;
    bool silent = false;
    bool stallBody = false;
    bool drop = false;
    bool endlessBody = false;
    int delayMs = 0; // the answer, real or replaced, comes this much later
    QList<QByteArray> setCookies;
    int remaining = -1; // answers left; -1 for no end

    // Throws std::invalid_argument naming what does not fit.
    static EndpointOverride fromJson(const QJsonObject &json);
    bool replacesAnswer() const
    {
        return status || error || body || redirect || silent || stallBody || drop || endlessBody;
    }
    // The answer in place of the real one; none for silence.
    std::optional<HttpResponse> answer() const;
};

class Scenario
{
public:
    void set(const QString &operation, EndpointOverride override)
    {
        m_overrides.insert(operation, std::move(override));
    }
    void clear() { m_overrides.clear(); }
    // The override for this operation's next answer, counting it down.
    std::optional<EndpointOverride> take(const QString &operation);

private:
    QHash<QString, EndpointOverride> m_overrides;
};

} // namespace kavri::service
