#pragma once

#include "core/build_settings.h"
#include "core/errors.h"
#include "core/platform.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace kavri {

// Time limits of one account request; tests shorten them. (Outside the class, so that it can be
// a default argument of the constructor.)
struct AccountRequestLimits
{
    std::chrono::milliseconds connect{5'000}; // TCP + TLS set-up
    std::chrono::milliseconds head{10'000};   // send the request, receive the response head
    std::chrono::milliseconds body{5'000};    // read the whole body
};

// The client's only way to the account service (HTTPS, JSON) and to the protected storage
// helper. `token` is the session cookie's value; empty means signed out.
class AccountClient
{
public:
    using Limits = AccountRequestLimits;

    explicit AccountClient(PlatformContext platform = PlatformContext::current(),
                           QString origin = settings::accountServiceOrigin(), Limits limits = {});
    virtual ~AccountClient() = default;
    AccountClient(const AccountClient &) = delete;
    AccountClient &operator=(const AccountClient &) = delete;

    QString token() const { return m_token; }
    void setToken(QString token) { m_token = std::move(token); }
    QString origin() const { return m_origin; }

    // One request: GET without a body, POST with one, unless `method` says otherwise.
    virtual QCoro::Task<QJsonObject> request(QString path, std::optional<QJsonObject> body = std::nullopt,
                                             std::optional<QString> method = std::nullopt);
    // One action of the protected storage helper.
    virtual QCoro::Task<QJsonObject> store(QString action, QString input = {});

    static inline const QString sessionCookieName = QStringLiteral("corvane_session");

private:
    struct Answer
    {
        QJsonObject body;
        QStringList sessionCookies; // non-empty session cookie values, in the order received
    };
    // One HTTP exchange on a client of its own; everything it needs is passed by value, so it
    // never touches this object while it waits.
    static QCoro::Task<Answer> exchange(QString url, QString origin, Limits limits, QString token,
                                        std::optional<QJsonObject> body, QString method);

    PlatformContext m_platform;
    QString m_origin;
    Limits m_limits;
    QString m_token;
    // Lets a request that resumes after the client is gone notice it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace kavri
