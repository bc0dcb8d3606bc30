#pragma once

#include "account_world.h"
#include "devserver/http_message.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kavri::service {

// The service's public endpoints under /v1/: sign-in by e-mail code, sessions as
// "corvane_session" cookies, devices, usage, gateways and assignments.
class AccountApi
{
public:
    static inline const QByteArray sessionCookie = "corvane_session";

    explicit AccountApi(AccountWorld &world) : m_world(world) {}

    // The name of the operation a request asks for ("me", "switch_commit", ...), which scenarios
    // and the request log use; empty when no endpoint matches.
    static QString operationOf(const HttpRequest &request);
    HttpResponse handle(const QString &operation, const HttpRequest &request);
    // The session a request's cookie belongs to, without renewing it.
    std::optional<QJsonObject> sessionOf(const HttpRequest &request);

    static QByteArray sessionCookieHeader(const QString &token);

private:
    struct Caller
    {
        QJsonObject session;
        QJsonObject account;
    };

    HttpResponse requestCode(const QJsonObject &body);
    HttpResponse verifyCode(const QJsonObject &body);
    HttpResponse logout(const Caller &caller);
    HttpResponse me(const Caller &caller);
    HttpResponse devices(const Caller &caller);
    HttpResponse registerDevice(const Caller &caller, const QJsonObject &body);
    HttpResponse revokeDevice(const Caller &caller, const QString &deviceId);
    HttpResponse usage(const Caller &caller, const HttpRequest &request);
    HttpResponse gateways();
    HttpResponse connection(const QString &operation, const Caller &caller, const QJsonObject &body);
    HttpResponse endConnection(const Caller &caller, const QString &sessionId);

    AccountWorld &m_world;
};

} // namespace kavri::service
