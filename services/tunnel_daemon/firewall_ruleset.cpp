#include "firewall_ruleset.h"

#include "daemon_settings.h"
#include "daemon_state.h"

#include <QStringList>

namespace kavri::tunneld {

namespace {

QString addressList(const QList<quint32> &addresses)
{
    QStringList texts;
    for (const quint32 address : addresses)
        texts << ipv4Text(address);
    return texts.join(QStringLiteral(", "));
}

QString inetTable(const FirewallPolicy &policy)
{
    const bool tunnel = !policy.tunnelInterface.isEmpty();
    const QString quotedInterface = u'"' + policy.tunnelInterface + u'"';
    QString text = QStringLiteral("table inet kavri {\n");
    if (!policy.bypassNetworks.isEmpty()) {
        QStringList networks;
        for (const Ipv4Network &network : policy.bypassNetworks)
            networks << network.text();
        text += QStringLiteral("  set bypass { type ipv4_addr; flags interval; auto-merge; elements = { %1 } }\n")
                    .arg(networks.join(QStringLiteral(", ")));
    }
    const bool restrictDns = tunnel && !policy.dnsServers.isEmpty();
    if (restrictDns)
        text += QStringLiteral("  set dns { type ipv4_addr; elements = { %1 } }\n").arg(addressList(policy.dnsServers));
    const QString appMark = QStringLiteral("0x") + QString::number(policy.appMark, 16);
    if (policy.appCgroup) {
        // Marked before routing, so the route is looked up again with the mark; the packets keep
        // the tunnel's source address and so are masqueraded on their way out.
        text += QStringLiteral("  chain route_apps {\n    type route hook output priority mangle; policy accept;\n"
                               "    socket cgroupv2 level %1 \"%2\" meta mark set %3\n  }\n")
                    .arg(policy.appCgroup->level)
                    .arg(policy.appCgroup->nftPath, appMark);
        if (policy.tunnelAddress) {
            text += QStringLiteral("  chain nat_apps {\n    type nat hook postrouting priority srcnat; policy accept;\n"
                                   "    meta mark %1 oifname != %2 ip saddr %3 masquerade\n  }\n")
                        .arg(appMark, quotedInterface, ipv4Text(*policy.tunnelAddress));
        }
    }
    text += QStringLiteral("  chain output {\n    type filter hook output priority filter; policy accept;\n"
                           "    oifname \"lo\" accept\n");
    if (policy.appCgroup)
        text += QStringLiteral("    meta mark %1 meta nfproto ipv4 accept\n").arg(appMark);
    if (tunnel) {
        // Name lookups leave through the tunnel only, and only to its resolvers.
        text += QStringLiteral("    meta l4proto { tcp, udp } th dport 53 oifname != %1 counter drop\n")
                    .arg(quotedInterface);
        if (restrictDns)
            text += QStringLiteral("    meta l4proto { tcp, udp } th dport 53 ip daddr != @dns counter drop\n");
        text += QStringLiteral("    oifname %1 accept\n").arg(quotedInterface);
    }
    if (policy.endpoint) {
        text += QStringLiteral("    meta mark 0x%1 ip daddr %2 udp dport %3 accept\n")
                    .arg(QString::number(policy.firewallMark, 16), ipv4Text(policy.endpoint->address))
                    .arg(policy.endpoint->port);
    }
    if (!policy.bypassNetworks.isEmpty())
        text += QStringLiteral("    ip daddr @bypass accept\n");
    // While a tunnel is wanted nothing else leaves, whatever the kill switch says: a more specific
    // route injected into the main table must not carry traffic past the tunnel.
    text += QStringLiteral("    counter drop\n  }\n");
    // What this machine forwards (containers, virtual machines, a shared connection) follows the
    // same rule, whatever a bridge's masquerade makes of it; answers through the tunnel or from a
    // bypass network come back in.
    text += QStringLiteral("  chain forward {\n    type filter hook forward priority filter; policy accept;\n");
    if (tunnel)
        text += QStringLiteral("    oifname %1 accept\n    iifname %1 accept\n").arg(quotedInterface);
    if (!policy.bypassNetworks.isEmpty())
        text += QStringLiteral("    ip daddr @bypass accept\n    ip saddr @bypass ct direction reply accept\n");
    text += QStringLiteral("    counter drop\n  }\n");
    if (policy.tunnelAddress) {
        // The tunnel address lives on the tunnel only: packets for it from any other link are spoofed.
        text += QStringLiteral("  chain input {\n    type filter hook input priority filter; policy accept;\n");
        // Answers to the masqueraded connections of bypassing applications, and nothing else.
        if (policy.appCgroup)
            text += QStringLiteral("    iifname != %1 ip daddr %2 ct direction reply ct status snat accept\n")
                        .arg(quotedInterface, ipv4Text(*policy.tunnelAddress));
        text += QStringLiteral("    iifname != %1 ip daddr %2 counter drop\n  }\n")
                    .arg(quotedInterface, ipv4Text(*policy.tunnelAddress));
    }
    return text + QStringLiteral("}\n");
}

QString arpTable(const FirewallPolicy &policy)
{
    if (!policy.tunnelAddress)
        return {};
    return QStringLiteral(
               "table arp kavri {\n  chain input {\n    type filter hook input priority filter; policy accept;\n"
               "    arp operation request arp daddr ip %1 counter drop\n  }\n}\n")
        .arg(ipv4Text(*policy.tunnelAddress));
}

} // namespace

FirewallPolicy statePolicy(const DaemonState &state, const DaemonSettings &settings)
{
    FirewallPolicy policy;
    policy.killSwitch = state.killSwitch;
    policy.firewallMark = settings.firewallMark;
    if (state.profile)
        policy.bypassNetworks = state.profile->bypassNetworks;
    if (state.tunnelWanted && state.profile) {
        policy.tunnelInterface = settings.interfaceName;
        policy.tunnelAddress = state.profile->address.address;
        policy.endpoint = TunnelEndpoint{state.profile->endpointAddress, state.profile->endpointPort};
        policy.dnsServers = state.profile->dns;
    }
    return policy;
}

FirewallPolicy bootPolicy(const DaemonState &state)
{
    FirewallPolicy policy;
    policy.killSwitch = state.killSwitch || state.tunnelWanted;
    if (state.profile)
        policy.bypassNetworks = state.profile->bypassNetworks;
    return policy;
}

QByteArray firewallRuleset(const FirewallPolicy &policy)
{
    // Declaring a table before deleting it makes the delete succeed whether or not it existed.
    const QString replace =
        QStringLiteral("table inet kavri\ndelete table inet kavri\ntable arp kavri\ndelete table arp kavri\n");
    if (!policy.killSwitch && policy.tunnelInterface.isEmpty())
        return replace.toUtf8();
    return (replace + inetTable(policy) + arpTable(policy)).toUtf8();
}

} // namespace kavri::tunneld
