#pragma once

#include "child_process.h"
#include "temp_folder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kavri::test {

// One answer of the development account service, as a test sees it.
struct RawAnswer
{
    int status = 0;
    QMap<QByteArray, QList<QByteArray>> headers; // names in lower case
    QByteArray body;

    QJsonObject json() const;
    // The value of the session cookie that the answer sets; none when it sets none.
    std::optional<QString> sessionCookie() const;
};

// The development account service, started once for a test program on a free port with its
// development controls, in a state folder of its own.
class AccountServiceFixture
{
public:
    // `stateDir` empty: a state folder of its own, removed with the fixture.
    explicit AccountServiceFixture(const QStringList &extraArguments = {}, bool devControls = true,
                                   const QString &stateDir = {});

    QString origin() const { return m_origin; }
    ServiceProcess &process() { return *m_process; }

    // Any request to the service; `token` goes as the session cookie when not empty. Requests
    // that change state carry the header the service requires of them.
    RawAnswer send(const QString &method, const QString &path, const std::optional<QJsonObject> &body = std::nullopt,
                   const QString &token = {}) const;

    // Development controls; each throws std::runtime_error when the service refuses.
    void reset() const;
    void scenario(const QJsonObject &scenario) const;
    QString codeFor(const QString &email) const;
    QJsonArray requests() const;
    void clearRequests() const;
    int heldConnections() const;
    // Signs in by e-mail code and returns the session cookie.
    QString signIn(const QString &email) const;

private:
    QJsonObject control(const QString &method, const QString &path,
                        const std::optional<QJsonObject> &body = std::nullopt) const;

    TempFolder m_state;
    std::unique_ptr<ServiceProcess> m_process;
    QString m_origin;
};

} // namespace kavri::test
