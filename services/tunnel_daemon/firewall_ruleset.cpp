#include "firewall_ruleset.h"

#include <QStringList>

namespace kavri::tunneld {

QByteArray firewallRuleset(const FirewallPolicy &policy)
{
    // Declaring a table before deleting it makes the delete succeed whether or not it existed.
    QString text = QStringLiteral("table inet kavri\ndelete table inet kavri\n"
                                  "table arp kavri\ndelete table arp kavri\n");
    const bool tunnel = !policy.tunnelInterface.isEmpty();
    if (!policy.killSwitch && !tunnel)
        return text.toUtf8();

    const QString quotedInterface = u'"' + policy.tunnelInterface + u'"';
    text += QStringLiteral("table inet kavri {\n");
    if (!policy.bypassNetworks.isEmpty()) {
        QStringList networks;
        for (const Ipv4Network &network : policy.bypassNetworks)
            networks << network.text();
        text += QStringLiteral("  set bypass { type ipv4_addr; flags interval; auto-merge; elements = { %1 } }\n")
                    .arg(networks.join(QStringLiteral(", ")));
    }
    const QString appMark = QStringLiteral("0x") + QString::number(policy.appMark, 16);
    if (policy.appCgroup) {
        // Marked before routing, so the route is looked up again with the mark; the packets keep
        // the tunnel's source address and so are masqueraded on their way out.
        text += QStringLiteral("  chain route_apps {\n    type route hook output priority mangle; policy accept;\n"
                               "    socket cgroupv2 level %1 \"%2\" meta mark set %3\n  }\n")
                    .arg(policy.appCgroup->level).arg(policy.appCgroup->nftPath, appMark);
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
    if (tunnel)
        text += QStringLiteral("    oifname %1 accept\n").arg(quotedInterface);
    if (policy.endpoint) {
        text += QStringLiteral("    meta mark 0x%1 ip daddr %2 udp dport %3 accept\n")
                    .arg(QString::number(policy.firewallMark, 16), ipv4Text(policy.endpoint->address))
                    .arg(policy.endpoint->port);
    }
    if (!policy.bypassNetworks.isEmpty())
        text += QStringLiteral("    ip daddr @bypass accept\n");
    // The tunnel carries IPv4 only; IPv6 must not slip out beside it.
    if (tunnel)
        text += QStringLiteral("    meta nfproto ipv6 counter drop\n");
    if (policy.killSwitch)
        text += QStringLiteral("    counter drop\n");
    text += QStringLiteral("  }\n");
    if (policy.tunnelAddress) {
        // The tunnel address lives on the tunnel only: packets for it from any other link are spoofed.
        text += QStringLiteral("  chain input {\n    type filter hook input priority filter; policy accept;\n");
        // Answers to the masqueraded connections of bypassing applications, and nothing else.
        if (policy.appCgroup)
            text += QStringLiteral("    iifname != %1 ip daddr %2 ct direction reply ct status snat accept\n")
                        .arg(quotedInterface, ipv4Text(*policy.tunnelAddress));
        text += QStringLiteral("    iifname != %1 ip daddr %2 counter drop\n  }\n").arg(quotedInterface, ipv4Text(*policy.tunnelAddress));
    }
    text += QStringLiteral("}\n");
    if (policy.tunnelAddress) {
        text += QStringLiteral("table arp kavri {\n  chain input {\n    type filter hook input priority filter; policy accept;\n"
                               "    arp operation request arp daddr ip %1 counter drop\n  }\n}\n")
                    .arg(ipv4Text(*policy.tunnelAddress));
    }
    return text.toUtf8();
}

} // namespace kavri::tunneld
