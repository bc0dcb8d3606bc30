#include "single_instance.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kavri {

QString instanceServerName(const PlatformContext &context, const QString &userId, const QString &runtimeFolder)
{
    if (context.os == OperatingSystem::Windows)
        return u"KavriVPN-"_s + userId;
    return runtimeFolder + u"/KavriVPN"_s;
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_lock(m_serverName + u".lock"_s)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

SingleInstance::Role SingleInstance::claim(std::chrono::milliseconds reachLimit)
{
    // A lock left by a copy that crashed is taken over (QLockFile checks its process).
    if (m_lock.tryLock(0))
        return listen() ? Role::First : Role::Failed;
    if (m_lock.error() != QLockFile::LockFailedError)
        return Role::Failed;
    // Only a copy of this user's own counts; a lock of anyone else is removed and ours taken.
    if (lockHeldByAnotherUser()) {
        if (!QFile::remove(m_serverName + u".lock"_s) || !m_lock.tryLock(0))
            return Role::Failed;
        return listen() ? Role::First : Role::Failed;
    }
    sendActivation(reachLimit);
    return Role::Later;
}

bool SingleInstance::listen()
{
    // We hold the lock, so a socket by that name is a leftover of a copy that crashed.
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

bool SingleInstance::lockHeldByAnotherUser() const
{
#ifdef Q_OS_UNIX
    const QFileInfo lock(m_serverName + u".lock"_s);
    return lock.exists() && lock.ownerId() != ::getuid();
#else
    return false; // the Windows name lives in the user's own session
#endif
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > activationMessage().size())
                    socket->abort(); // not one of ours
                return;
            }
            if (socket->readLine(activationMessage().size() + 1) == activationMessage())
                Q_EMIT activationRequested();
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::sendActivation(std::chrono::milliseconds reachLimit) const
{
    // The first copy may still be starting: its server comes up right after its lock.
    const QDeadlineTimer deadline(reachLimit);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            socket.write(activationMessage());
            const bool sent = socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 0)));
            socket.disconnectFromServer();
            return sent;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

} // namespace kavri
