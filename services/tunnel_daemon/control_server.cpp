#include "control_server.h"

#include "command.h"
#include "control_message.h"
#include "tunnel_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavri::tunneld {

namespace {

constexpr int maxOpenConnections = 16;
constexpr int requestTimeLimitMs = 10'000;

// The user at the other end, as the kernel saw it connect; it cannot be forged by the peer.
std::optional<uid_t> peerUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

void send(QLocalSocket *socket, const ControlAnswer &answer)
{
    socket->write(encodeAnswer(answer));
    socket->disconnectFromServer();
}

} // namespace

ControlServer::ControlServer(const DaemonSettings &settings, TunnelController &controller, QObject *parent)
    : QObject(parent), m_settings(settings), m_controller(controller), m_server(new QLocalServer(this))
{
    QObject::connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
}

void ControlServer::listen()
{
    const QString folder = QFileInfo(m_settings.socketPath).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("the socket folder " + folder.toStdString() + " cannot be made");
    QLocalServer::removeServer(m_settings.socketPath);
    // The socket is born owner-only (the umask is 077) and only then opened to its group.
    if (!m_server->listen(m_settings.socketPath))
        throw std::runtime_error("cannot listen on " + m_settings.socketPath.toStdString() + ": "
                                 + m_server->errorString().toStdString());
    const QByteArray path = QFile::encodeName(m_settings.socketPath);
    const bool grouped = m_settings.socketGroup.has_value();
    if (::chown(path.constData(), 0, grouped ? *m_settings.socketGroup : 0) != 0
        || ::chmod(path.constData(), grouped ? 0660 : 0600) != 0)
        throw std::runtime_error("cannot set the permissions of " + m_settings.socketPath.toStdString());
}

bool ControlServer::allowed(std::optional<uid_t> user) const
{
    return user && (*user == 0 || m_settings.allowedUsers.contains(*user));
}

void ControlServer::accept(QLocalSocket *socket)
{
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (m_open >= maxOpenConnections) {
        send(socket, {1, QStringLiteral("The tunnel service is busy. Try again.")});
        return;
    }
    // A refused peer still gets its request read to the end first, so that it is not cut off
    // while writing and hears the reason.
    const std::optional<uid_t> user = peerUser(socket);
    const bool permitted = allowed(user);
    ++m_open;
    QObject::connect(socket, &QObject::destroyed, this, [this] { --m_open; });

    auto *limit = new QTimer(socket);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, socket, &QLocalSocket::abort);
    limit->start(requestTimeLimitMs);

    auto decoder = std::make_shared<MessageDecoder>(maxRequestBody);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, decoder, limit, user, permitted] {
        if (decoder->state() != MessageDecoder::State::Incomplete) {
            socket->readAll();
            return;
        }
        const MessageDecoder::State state = decoder->feed(socket->readAll());
        if (state == MessageDecoder::State::Incomplete)
            return;
        limit->stop();
        if (!permitted) {
            send(socket, {1, QStringLiteral("This user is not allowed to control the Kavri VPN tunnel.")});
            return;
        }
        const auto command = commandFromName(QString::fromUtf8(decoder->message().word));
        if (state == MessageDecoder::State::Malformed || !command) {
            send(socket, {1, QStringLiteral("The tunnel service did not understand the request.")});
            return;
        }
        send(socket, m_controller.handle(*command, decoder->message().body, *user));
    });
}

} // namespace kavri::tunneld
