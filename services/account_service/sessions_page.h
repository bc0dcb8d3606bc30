#pragma once

#include "account_world.h"
#include "devserver/http_message.h"

#include <QJsonObject>

#include <optional>

namespace kavri::service {

// The account portal at "/": an HTML page listing the signed-in account's sessions and devices.
// Device names come from users, so every value is escaped.
class SessionsPage
{
public:
    explicit SessionsPage(const AccountWorld &world) : m_world(world) {}

    // `session` is the session of the browser's cookie, if it has one.
    HttpResponse render(const std::optional<QJsonObject> &session) const;

private:
    QString sessionsTable(const QString &accountId, const QString &currentSession) const;
    QString devicesTable(const QString &accountId) const;

    const AccountWorld &m_world;
};

} // namespace kavri::service
