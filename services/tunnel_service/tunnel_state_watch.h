#pragma once

#include "tunnel_state.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace kavri::world {

// The simulated tunnel's state, read again whenever its folder changes (the tunnel service
// replaces the file, which changes the folder) rather than at every look. A folder that does not
// exist yet is waited for through the nearest folder above it that does, and a folder removed
// later is waited for again the same way.
class TunnelStateWatch : public QObject
{
    Q_OBJECT
public:
    explicit TunnelStateWatch(const QString &folder, QObject *parent = nullptr);

    // As last read; an unreadable state is a world without a tunnel.
    const TunnelState &state() const { return m_state; }

Q_SIGNALS:
    void changed();

private:
    void follow();
    void watchNearestFolder();

    QString m_folder;
    QFileSystemWatcher m_watcher;
    TunnelState m_state;
};

} // namespace kavri::world
