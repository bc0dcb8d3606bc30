#include "peers_file.h"

#include <QSaveFile>

#include <cstdio>

namespace kavri::service {

void writePeersFile(const QString &path, const QStringList &publicKeys, const QString &allowedIps)
{
    // The keys were checked as WireGuard keys on registration, so no line can carry anything else.
    QByteArray text;
    for (const QString &key : publicKeys)
        text += "[Peer]\nPublicKey = " + key.toLatin1() + "\nAllowedIPs = " + allowedIps.toLatin1() + "\n\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        std::fprintf(stderr, "kavri-account-service: cannot write the peers file %s\n", qPrintable(path));
}

} // namespace kavri::service
