#include "single_instance.h"

#include "command/command_protocol.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

using namespace Qt::StringLiterals;

namespace kavri {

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

SingleInstance::Role SingleInstance::claim(std::chrono::milliseconds reachLimit, bool activateRunning)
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
    if (activateRunning)
        sendActivation(reachLimit);
    return Role::Later;
}

bool SingleInstance::listen()
{
    // We hold the lock, so a socket by that name is a leftover of a copy that crashed.
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName))
        return false;
#ifdef Q_OS_UNIX
    // Between the listen and this only the folder's owner can reach it: the folder is private.
    if (!QFile::setPermissions(m_serverName, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_server.close();
        return false;
    }
#endif
    return true;
}

bool SingleInstance::lockHeldByAnotherUser() const
{
#ifdef Q_OS_UNIX
    const QFileInfo lock(m_serverName + u".lock"_s);
    return lock.exists() && lock.ownerId() != ownUserId();
#else
    return false; // the Windows name lives in the user's own session
#endif
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUserId(*socket) != ownUserId()) {
            socket->abort(); // not this user's: nothing of it is read
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFirstLine(socket); });
    }
}

void SingleInstance::readFirstLine(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= maxRequestBytes)
            socket->abort(); // not one of ours
        return;
    }
    QObject::disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const QByteArray line = socket->readLine(maxRequestBytes + 1);
    if (line == activationMessage()) {
        Q_EMIT activationRequested();
        socket->disconnectFromServer();
    } else if (m_commandHandler && line.endsWith('\n')) {
        answer(socket, line);
    } else {
        socket->abort();
    }
}

QCoro::Task<> SingleInstance::answer(QLocalSocket *socket, QByteArray line)
{
    // The caller may hang up while the verb runs, which deletes the socket.
    QPointer<QLocalSocket> connection(socket);
    const CommandHandler handler = m_commandHandler; // the handler may outlive this object
    const QByteArray reply = co_await handler(std::move(line));
    if (!connection)
        co_return;
    connection->write(reply);
    connection->disconnectFromServer(); // after the bytes are written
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
