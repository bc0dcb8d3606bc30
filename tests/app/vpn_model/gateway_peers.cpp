/*
 * Passes each new version of a peers file to wg inside the gateway, driven by change signals from
 * the file's folder.
 */
#include "gateway_peers.h"

#include <QFile>
#include <QFileInfo>

namespace kavri::test {

GatewayPeers::GatewayPeers(const NetnsWorld &world, QString interface, QString peersFile)
    : m_world(world), m_interface(std::move(interface)), m_file(std::move(peersFile))
{
    // The service replaces the file by renaming, so the folder is what changes.
    m_watcher.addPath(QFileInfo(m_file).absolutePath());
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_watcher, [this] { apply(); });
}

void GatewayPeers::apply()
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray contents = file.readAll();
    // The signal also comes when other files in the folder change, so equal contents are skipped.
    if (contents == m_last)
        return;
    // Remembered before wg runs, so a failed version is not tried again until the contents change.
    m_last = contents;
    const ChildResult result = m_world.runIn(QStringLiteral("gateway"), QStringLiteral("/usr/bin/wg"),
                                             {QStringLiteral("addconf"), m_interface, m_file});
    if (result.started && !result.timedOut && result.exitCode == 0)
        ++m_applied;
    else
        m_failure = QString::fromUtf8(result.standardError);
}

} // namespace kavri::test
