#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kavri::service {

// A real gateway's WireGuard interface in a network namespace of this machine, and the tunnel
// address its devices get.
struct GatewayInterface
{
    QString region;
    QString netns;
    QString interface;
    QString tunnelAddress;
};

// Whether `text` can name a network namespace or an interface: letters, digits, '-' and '_', at
// most 15 characters (an interface name's limit), so that it is never read as an option.
bool isGatewayInterfaceName(QStringView text);

// Keeps real gateways' interfaces holding every registered device as a peer, as a gateway
// operator's provisioning would: a device that appears is added with
//   ip netns exec NETNS wg set INTERFACE peer KEY allowed-ips ADDRESS/32
// and one that goes is removed (`peer KEY remove`). Programs are started by absolute path with
// argument lists; the keys were checked as WireGuard keys on registration. Needs root.
class GatewayPeers
{
public:
    explicit GatewayPeers(QList<GatewayInterface> gateways) : m_gateways(std::move(gateways)) {}

    bool isEmpty() const { return m_gateways.isEmpty(); }
    // Brings every gateway to `publicKeys`; a failure is reported on standard error and tried
    // again at the next update.
    void update(const QStringList &publicKeys);

private:
    // Whether the gateway took the change.
    bool run(const GatewayInterface &gateway, const QStringList &peerArguments) const;

    QList<GatewayInterface> m_gateways;
    // The keys each gateway (by region) has taken.
    QHash<QString, QSet<QString>> m_peers;
};

} // namespace kavri::service
