#pragma once

#include "daemon_settings.h"
#include "tunnel_profile.h"

#include <QStringList>

#include <optional>

namespace kavri::tunneld {

class HelperRunner;

// A reading of the live interface.
struct TunnelReading
{
    bool present = false;
    qint64 latestHandshake = 0; // seconds since the epoch, 0 before the first one
    qint64 received = 0;
    qint64 sent = 0;
    QStringList addresses; // IPv4, dotted, no prefix
};

// The WireGuard interface and the routing that sends traffic into it: the kernel's interface
// where it exists, else wireguard-go. The tunnel's own packets carry the firewall mark and so
// keep using the main table to reach the endpoint.
class WireGuardTunnel
{
public:
    WireGuardTunnel(HelperRunner &runner, const DaemonSettings &settings) : m_runner(runner), m_settings(settings) {}

    // Replaces whatever tunnel there was. Throws TunnelError; nothing of a failed attempt is left.
    // `appMark`, when set, is the mark of bypassing applications' packets, routed by the main table.
    void bringUp(const TunnelProfile &profile, std::optional<quint32> appMark);
    // Removes the interface, its routes and its rules; fine to call when there is none.
    void tearDown();
    TunnelReading read();

private:
    bool run(const QString &program, const QStringList &arguments, const QByteArray &input = {});
    void createInterface();
    QStringList routingCommands(const TunnelProfile &profile, std::optional<quint32> appMark) const;

    HelperRunner &m_runner;
    const DaemonSettings &m_settings;
};

} // namespace kavri::tunneld
