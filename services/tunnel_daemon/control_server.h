#pragma once

#include "daemon_settings.h"

#include <QObject>

#include <optional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace kavri::tunneld {

class TunnelController;

// The daemon's Unix socket: tight file permissions, the peer's credentials checked on every
// connection, one bounded request per connection, answered by the controller.
class ControlServer : public QObject
{
    Q_OBJECT
public:
    ControlServer(const DaemonSettings &settings, TunnelController &controller, QObject *parent = nullptr);

    // Throws std::runtime_error with a sentence when the socket cannot be set up.
    void listen();

private:
    void accept(QLocalSocket *socket);
    bool allowed(std::optional<uid_t> user) const;

    const DaemonSettings &m_settings;
    TunnelController &m_controller;
    QLocalServer *m_server;
    int m_open = 0;
};

} // namespace kavri::tunneld
