#pragma once

#include <QString>
#include <QStringList>

namespace kavri::service {

// Replaces `path` atomically with one WireGuard [Peer] section per key, each allowed
// `allowedIps`, in the form `wg addconf` reads. A file that cannot be written is reported on
// standard error and left as it was.
void writePeersFile(const QString &path, const QStringList &publicKeys, const QString &allowedIps);

} // namespace kavri::service
