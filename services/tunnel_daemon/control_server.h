#pragma once

#include "daemon_settings.h"

#include <QHash>
#include <QObject>

#include <optional>

#include <sys/socket.h>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace kavri::tunneld {

class TunnelController;

// The daemon's Unix socket: tight file permissions, the peer's credentials checked on every
// connection, one bounded request per connection, answered by the controller. A refused peer is
// answered and closed at once; each user may hold only a few connections at a time, so no user
// can keep another (or root) waiting.
class ControlServer : public QObject
{
    Q_OBJECT
public:
    ControlServer(const DaemonSettings &settings, TunnelController &controller, QObject *parent = nullptr);

    // Throws std::runtime_error with a sentence when the socket cannot be set up.
    void listen();

private:
    void accept(QLocalSocket *socket);
    bool allowed(const std::optional<ucred> &peer) const;

    const DaemonSettings &m_settings;
    TunnelController &m_controller;
    QLocalServer *m_server;
    QHash<uid_t, int> m_open; // connections being served, by user
};

} // namespace kavri::tunneld
