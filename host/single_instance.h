#pragma once

#include "core/platform.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace kavri {

// The per-user name of the running copy's activation server; elsewhere than on Windows a path in
// `runtimeFolder`, the user's private runtime folder (QStandardPaths::RuntimeLocation), so no
// other user can plant the lock or the socket.
QString instanceServerName(const PlatformContext &context, const QString &userId, const QString &runtimeFolder);

// One running copy per user. The first copy holds a lock and listens on a local server; a later
// copy asks it to bring its window back and then ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role { First, Later, Failed };
    static constexpr std::chrono::milliseconds defaultReachLimit{3'000};

    explicit SingleInstance(QString serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // First: this copy runs and hears activations. Later: another copy runs and has been asked
    // (as far as it could be reached within `reachLimit`) to come forward. Failed: neither.
    Role claim(std::chrono::milliseconds reachLimit = defaultReachLimit);

    static QByteArray activationMessage() { return QByteArrayLiteral("activate\n"); }

Q_SIGNALS:
    void activationRequested();

private:
    bool listen();
    bool lockHeldByAnotherUser() const;
    void acceptConnections();
    bool sendActivation(std::chrono::milliseconds reachLimit) const;

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace kavri
