/*
 * Holds the last-read tunnel state for its readers: each directory notification runs follow(),
 * which re-aims the watcher, reloads the state and then signals.
 */
#include "tunnel_state_watch.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace kavri::world {

TunnelStateWatch::TunnelStateWatch(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(QFileInfo(folder).absoluteFilePath())
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &TunnelStateWatch::follow);
    // This first pass emits changed() before an outside receiver can be connected, so an owner
    // reads state() itself after construction.
    follow();
}

void TunnelStateWatch::follow()
{
    // Watched before it is read, so that a change in between is not missed.
    watchNearestFolder();
    try {
        m_state = TunnelState::load(m_folder);
    } catch (const std::exception &) {
        m_state = {};
    }
    Q_EMIT changed();
}

void TunnelStateWatch::watchNearestFolder()
{
    // With /a present and /a/b missing, the climb from /a/b/c stops at /a; once b appears, /a
    // changes and the next pass moves the watch down.
    QString nearest = m_folder;
    while (!QFileInfo(nearest).isDir() && !QDir(nearest).isRoot())
        nearest = QFileInfo(nearest).absolutePath();
    const QStringList watched = m_watcher.directories();
    if (watched == QStringList{nearest})
        return;
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_watcher.addPath(nearest);
}

} // namespace kavri::world
