#pragma once

#include "core/platform.h"

#include <QString>

#include <optional>

class QLocalSocket;

namespace kavri {

// The per-user name of the running client's local server, which carries both the activation of
// a second start and the requests of `kavri`; elsewhere than on Windows a path in
// `runtimeFolder`, the user's private runtime folder (QStandardPaths::RuntimeLocation).
QString instanceServerName(const PlatformContext &context, const QString &userId, const QString &runtimeFolder);

// Why `folder` is no place for the server's socket and lock (missing, not a folder, not this
// user's, or open to others), or none when it is private to this user. Always none on Windows.
std::optional<QString> runtimeFolderProblem(const QString &folder);

// The user id of the process at the other end of a connected socket, or none when the system
// cannot tell.
std::optional<quint32> peerUserId(const QLocalSocket &socket);
// This process's user id.
quint32 ownUserId();

} // namespace kavri
