/*
 * Sends one datagram to the Unix socket the caller names and reports a failure as text instead of
 * throwing. A socket is opened for that single send and closed again whether or not it worked, so
 * nothing is kept between calls.
 */
#include "service_notice.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kavri::tunneld {

QString notifyServiceManager(const QByteArray &socketName, const QByteArray &notice)
{
    if (socketName.isEmpty())
        return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const bool abstract = socketName.startsWith('@');
    // A path needs room for its terminating zero; an abstract name is exactly its bytes.
    const qsizetype room = qsizetype(sizeof(address.sun_path)) - (abstract ? 0 : 1);
    // Checked before the copy below, which would otherwise overrun sun_path. With Linux's 108
    // bytes, a path may have 107 and an abstract name 108, its '@' included.
    if ((!abstract && !socketName.startsWith('/')) || socketName.size() > room || socketName.contains('\0'))
        return QStringLiteral("The service manager's socket \"%1\" is not a socket name.")
            .arg(QString::fromUtf8(socketName));
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    if (abstract)
        address.sun_path[0] = '\0';
    // Every counted byte is part of an abstract name, so its length leaves out the terminator:
    // "@abc" counts 4 bytes, while "/a/b" counts 5.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(socketName.size()) + (abstract ? 0 : 1));

    const int socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return QStringLiteral("No socket for the service manager: %1.")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    const ssize_t sent = ::sendto(socketFd, notice.constData(), size_t(notice.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&address), length);
    // Taken before close(), which may overwrite errno.
    const int sendError = errno;
    ::close(socketFd);
    if (sent != notice.size())
        return QStringLiteral("The service manager was not told \"%1\": %2.")
            .arg(QString::fromUtf8(notice), QString::fromLocal8Bit(std::strerror(sendError)));
    return {};
}

} // namespace kavri::tunneld
