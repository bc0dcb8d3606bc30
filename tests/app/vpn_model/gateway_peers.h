#pragma once

#include "netns_world.h"

#include <QFileSystemWatcher>
#include <QString>

namespace kavri::test {

// Keeps a world gateway's WireGuard interface up to date with the peers file the development
// account service rewrites: each new version is added with `wg addconf` as soon as it appears,
// so a device registered by the client is a peer before its tunnel starts.
class GatewayPeers
{
public:
    GatewayPeers(const NetnsWorld &world, QString interface, QString peersFile);

    QString peersFile() const { return m_file; }
    // How many versions of the file were applied, and what the last failure said.
    int applied() const { return m_applied; }
    QString failure() const { return m_failure; }

private:
    void apply();

    const NetnsWorld &m_world;
    QString m_interface;
    QString m_file;
    QByteArray m_last;
    int m_applied = 0;
    QString m_failure;
    QFileSystemWatcher m_watcher;
};

} // namespace kavri::test
