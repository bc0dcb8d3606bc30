#pragma once

#include "command/runtime_socket.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QLocalSocket;

namespace kavri {

// One running copy per user. The first copy holds a lock and listens on a local server; a later
// copy asks it to bring its window back and then ends. The same server takes the requests of
// `kavri`: any first line other than the activation is one, handed to the command handler, whose
// answer goes back before the connection closes. Only connections of this user's own processes
// are heard; the socket is private to the user too (mode 0600 in the private runtime folder).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role { First, Later, Failed };
    static constexpr std::chrono::milliseconds defaultReachLimit{3'000};

    // One request line in (with its "\n"), one answer line out.
    using CommandHandler = std::function<QCoro::Task<QByteArray>(QByteArray line)>;

    explicit SingleInstance(QString serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // First: this copy runs and hears activations. Later: another copy runs and has been asked
    // (as far as it could be reached within `reachLimit`, and only when `activateRunning`) to come
    // forward. Failed: neither.
    Role claim(std::chrono::milliseconds reachLimit = defaultReachLimit, bool activateRunning = true);
    // Without one, a request is answered by closing the connection.
    void setCommandHandler(CommandHandler handler) { m_commandHandler = std::move(handler); }

    static QByteArray activationMessage() { return QByteArrayLiteral("activate\n"); }

Q_SIGNALS:
    void activationRequested();

private:
    bool listen();
    bool lockHeldByAnotherUser() const;
    void acceptConnections();
    void readFirstLine(QLocalSocket *socket);
    QCoro::Task<> answer(QLocalSocket *socket, QByteArray line);
    bool sendActivation(std::chrono::milliseconds reachLimit) const;

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
    CommandHandler m_commandHandler;
};

} // namespace kavri
