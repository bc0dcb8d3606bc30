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

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavri::tunneld {

namespace {

constexpr int maxConnectionsPerUser = 4;
constexpr int requestTimeLimitMs = 10'000;
constexpr int refusedLingerMs = 1000;

// The process at the other end, as the kernel saw it connect; it cannot be forged by the peer.
std::optional<ucred> peerCredentials(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return credentials;
}

// Whether the user is in `group`, as its primary group or through the group database.
bool inGroup(const ucred &peer, gid_t group)
{
    if (peer.gid == group)
        return true;
    const passwd *account = ::getpwuid(peer.uid);
    if (!account)
        return false;
    int count = 64;
    std::vector<gid_t> groups(64);
    if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (::getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(size_t(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Makes the control socket with its final owner group and mode: the umask and the effective
// group apply when it is bound, so there is never a moment with other permissions.
class SocketCreation
{
public:
    explicit SocketCreation(std::optional<gid_t> group) : m_mask(::umask(group ? 0117 : 0177)), m_group(::getegid())
    {
        m_grouped = !group || ::setegid(*group) == 0;
    }
    ~SocketCreation()
    {
        ::setegid(m_group);
        ::umask(m_mask);
    }
    SocketCreation(const SocketCreation &) = delete;
    SocketCreation &operator=(const SocketCreation &) = delete;
    bool ready() const { return m_grouped; }

private:
    mode_t m_mask;
    gid_t m_group;
    bool m_grouped = false;
};

void send(QLocalSocket *socket, const ControlAnswer &answer)
{
    socket->write(encodeAnswer(answer));
    socket->disconnectFromServer();
}

// Answers at once and serves nothing more. What the peer still writes is read and dropped for a
// moment, so that it is not cut off mid-request and does hear the reason.
void refuse(QLocalSocket *socket, const QString &sentence)
{
    socket->write(encodeAnswer({1, sentence}));
    socket->flush();
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
    QTimer::singleShot(refusedLingerMs, socket, &QLocalSocket::abort);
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
    // Open to all, so the socket's own mode decides who reaches it.
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0755) != 0)
        throw std::runtime_error("the socket folder " + folder.toStdString() + " cannot be made");
    QLocalServer::removeServer(m_settings.socketPath);
    const SocketCreation creation(m_settings.socketGroup);
    if (!creation.ready())
        throw std::runtime_error("cannot take the socket's group for " + m_settings.socketPath.toStdString());
    if (!m_server->listen(m_settings.socketPath))
        throw std::runtime_error("cannot listen on " + m_settings.socketPath.toStdString() + ": " +
                                 m_server->errorString().toStdString());
}

bool ControlServer::allowed(const std::optional<ucred> &peer) const
{
    if (!peer)
        return false;
    if (peer->uid == 0 || m_settings.allowedUsers.contains(peer->uid))
        return true;
    return std::any_of(m_settings.allowedGroups.begin(), m_settings.allowedGroups.end(),
                       [&peer](gid_t group) { return inGroup(*peer, group); });
}

void ControlServer::accept(QLocalSocket *socket)
{
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const std::optional<ucred> peer = peerCredentials(socket);
    if (!allowed(peer)) {
        refuse(socket, QStringLiteral("This user is not allowed to control the Kavri VPN tunnel."));
        return;
    }
    const uid_t user = peer->uid;
    if (m_open.value(user) >= maxConnectionsPerUser) {
        refuse(socket, QStringLiteral("The tunnel service is busy. Try again."));
        return;
    }
    ++m_open[user];
    QObject::connect(socket, &QObject::destroyed, this, [this, user] {
        if (--m_open[user] == 0)
            m_open.remove(user);
    });

    auto *limit = new QTimer(socket);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, socket, &QLocalSocket::abort);
    limit->start(requestTimeLimitMs);

    auto decoder = std::make_shared<MessageDecoder>(maxRequestBody);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, decoder, limit, user] {
        if (decoder->state() != MessageDecoder::State::Incomplete) {
            socket->readAll();
            return;
        }
        const MessageDecoder::State state = decoder->feed(socket->readAll());
        if (state == MessageDecoder::State::Incomplete)
            return;
        limit->stop();
        const auto command = commandFromName(QString::fromUtf8(decoder->message().word));
        if (state == MessageDecoder::State::Malformed || !command) {
            send(socket, {1, QStringLiteral("The tunnel service did not understand the request.")});
            return;
        }
        send(socket, m_controller.handle(*command, decoder->message().body, user));
    });
}

} // namespace kavri::tunneld
