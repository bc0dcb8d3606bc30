/*
 * Names the local server's socket, checks that the folder it lies in belongs to this user alone,
 * and finds out which user is at the other end of a connected socket.
 */
#include "command/runtime_socket.h"

#include <QFileInfo>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kavri {

QString instanceServerName(const PlatformContext &context, const QString &userId, const QString &runtimeFolder)
{
    if (context.os == OperatingSystem::Windows)
        return u"KavriVPN-"_s + userId;
    // The user id is not needed here, since the folder is already one user's own.
    return runtimeFolder + u"/KavriVPN"_s;
}

std::optional<QString> runtimeFolderProblem(const QString &folder)
{
#ifdef Q_OS_UNIX
    if (folder.isEmpty())
        return u"There is no private runtime folder (XDG_RUNTIME_DIR)."_s;
    struct stat status
    {
    };
    // lstat() does not follow a symbolic link at the end of the path, so a link to a folder is
    // refused too.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return u"The runtime folder %1 is not a folder."_s.arg(folder);
    if (status.st_uid != ::getuid())
        return u"The runtime folder %1 belongs to another user."_s.arg(folder);
    // One group or other bit is enough to refuse: 0700 passes, 0750 leaves 0050 and fails.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return u"The runtime folder %1 is open to other users."_s.arg(folder);
#else
    Q_UNUSED(folder)
#endif
    return std::nullopt;
}

std::optional<quint32> peerUserId(const QLocalSocket &socket)
{
#ifdef Q_OS_LINUX
    struct ucred credentials
    {
    };
    socklen_t size = sizeof credentials;
    // The call writes back the length it filled in, so any other length counts as no answer.
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return quint32(credentials.uid);
#else
    Q_UNUSED(socket)
    return ownUserId(); // the Windows name lives in the user's own session
#endif
}

quint32 ownUserId()
{
#ifdef Q_OS_UNIX
    return quint32(::getuid());
#else
    return 0;
#endif
}

} // namespace kavri
