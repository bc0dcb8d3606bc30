#pragma once

#include "app_cgroup.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

#include <sys/types.h>

namespace kavri::tunneld {

// Sends chosen applications past the tunnel: their processes are moved into a cgroup of our
// own, whose sockets nftables marks so that they are routed by the main table. Needs a cgroup v2
// hierarchy below /sys/fs/cgroup (a hybrid machine's "unified" one serves too).
class AppRouter : public QObject
{
    Q_OBJECT
public:
    AppRouter(const QString &interfaceName, QObject *parent = nullptr);
    ~AppRouter() override;

    // The cgroup, when this machine offers the mechanism; otherwise none.
    const std::optional<AppCgroup> &cgroup() const { return m_cgroup; }
    // Starts moving `user`'s processes of these executables into the cgroup (checked every
    // second, so a process spends at most that long inside the tunnel first); another user's
    // processes stay where they are. An empty list stops it.
    void route(const QStringList &executables, uid_t user = 0);

private:
    void sweep();
    void releaseAll();

    std::optional<AppCgroup> m_cgroup;
    QStringList m_executables;
    uid_t m_user = 0;
    QHash<int, QString> m_moved; // pid → the cgroup it came from
    QTimer m_timer;
};

} // namespace kavri::tunneld
