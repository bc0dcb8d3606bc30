#pragma once

#include "app_cgroup.h"
#include "protocol/ipv4.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::tunneld {

struct DaemonSettings;
struct DaemonState;

struct TunnelEndpoint
{
    quint32 address = 0;
    quint16 port = 0;
    bool operator==(const TunnelEndpoint &) const = default;
};

// What the firewall must enforce right now.
struct FirewallPolicy
{
    bool killSwitch = false;
    // Set while a tunnel is wanted: its interface, its address, and the endpoint that the
    // tunnel's own (marked) packets may reach outside it.
    QString tunnelInterface;
    std::optional<quint32> tunnelAddress;
    std::optional<TunnelEndpoint> endpoint;
    quint32 firewallMark = 0;
    QList<Ipv4Network> bypassNetworks;
    // The tunnel's resolvers: while a tunnel is wanted, DNS may go to these only, and only
    // through the tunnel.
    QList<quint32> dnsServers;
    // Set while applications bypass the tunnel: their sockets' cgroup and the mark that routes
    // their packets by the main table.
    std::optional<AppCgroup> appCgroup;
    quint32 appMark = 0;
};

// The policy of the daemon's saved state, before any application is routed past the tunnel: the
// kill switch, the profile's bypass networks, and while a tunnel is wanted its interface, address,
// endpoint and resolvers.
FirewallPolicy statePolicy(const DaemonState &state, const DaemonSettings &settings);
// What the next boot puts in force before any network is configured, until the daemon takes over:
// while the kill switch is on or a tunnel is wanted, nothing leaves but on loopback and to the
// bypass networks. No tunnel is up that early, so none is let through.
FirewallPolicy bootPolicy(const DaemonState &state);

// The whole `nft -f` input that replaces the daemon's own tables in one transaction, so there is
// never a moment without rules. Every value is rendered from its parsed form. With nothing to
// enforce it only removes the tables.
QByteArray firewallRuleset(const FirewallPolicy &policy);
// The name of the daemon's tables (families inet and arp).
inline const QString firewallTable = QStringLiteral("kavri");

} // namespace kavri::tunneld
