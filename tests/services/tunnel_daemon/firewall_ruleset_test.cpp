#include <firewall_ruleset.h>

#include <QTest>

using namespace kavri;
using namespace kavri::tunneld;

namespace {

const QByteArray replaceTables = "table inet kavri\ndelete table inet kavri\ntable arp kavri\ndelete table arp kavri\n";

FirewallPolicy connected(bool killSwitch)
{
    FirewallPolicy policy;
    policy.killSwitch = killSwitch;
    policy.tunnelInterface = QStringLiteral("kavri0");
    policy.tunnelAddress = *parseIpv4Address(QStringLiteral("192.0.2.130"));
    policy.endpoint = TunnelEndpoint{*parseIpv4Address(QStringLiteral("198.51.100.2")), 51820};
    policy.firewallMark = 0x4b56;
    policy.bypassNetworks = {*parseIpv4Network(QStringLiteral("198.51.100.128/25"))};
    return policy;
}

} // namespace

class FirewallRulesetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingToEnforceOnlyRemovesTheTables()
    {
        QCOMPARE(firewallRuleset(FirewallPolicy{}), replaceTables);
    }

    void killSwitchAloneDropsAllButLoopbackAndBypass()
    {
        FirewallPolicy policy;
        policy.killSwitch = true;
        policy.bypassNetworks = {*parseIpv4Network(QStringLiteral("192.0.2.0/24"))};
        const QByteArray rules = firewallRuleset(policy);
        QVERIFY(rules.startsWith(replaceTables));
        QVERIFY(rules.contains("oifname \"lo\" accept\n"));
        QVERIFY(rules.contains("elements = { 192.0.2.0/24 }"));
        QVERIFY(rules.contains("ip daddr @bypass accept\n    counter drop\n"));
        QVERIFY(!rules.contains("udp dport"));
        QVERIFY(!rules.contains("table arp kavri {"));
    }

    void connectedLetsOnlyMarkedPacketsReachTheEndpoint()
    {
        const QByteArray rules = firewallRuleset(connected(true));
        QVERIFY(rules.contains("oifname \"kavri0\" accept\n"));
        QVERIFY(rules.contains("meta mark 0x4b56 ip daddr 198.51.100.2 udp dport 51820 accept\n"));
        QVERIFY(rules.contains("iifname != \"kavri0\" ip daddr 192.0.2.130 counter drop\n"));
        QVERIFY(rules.contains("arp operation request arp daddr ip 192.0.2.130 counter drop\n"));
        QVERIFY(rules.contains("meta nfproto ipv6 counter drop\n    counter drop\n"));
    }

    void withoutKillSwitchTheTunnelStillBlocksIpv6AndSpoofing()
    {
        const QByteArray rules = firewallRuleset(connected(false));
        QVERIFY(rules.contains("meta nfproto ipv6 counter drop\n  }\n"));
        QVERIFY(rules.contains("iifname != \"kavri0\" ip daddr 192.0.2.130 counter drop\n"));
        QVERIFY(!rules.contains("    counter drop\n  }\n  chain input"));
    }

    void bypassingApplicationsAreMarkedMasqueradedAndLetOut()
    {
        FirewallPolicy policy = connected(true);
        policy.appCgroup = AppCgroup{QStringLiteral("/sys/fs/cgroup/unified/kavri-bypass-kavri0"),
                                     QStringLiteral("unified/kavri-bypass-kavri0"), 1};
        policy.appMark = 0x4b57;
        const QByteArray rules = firewallRuleset(policy);
        QVERIFY(rules.contains("type route hook output priority mangle; policy accept;\n"
                               "    socket cgroupv2 level 1 \"unified/kavri-bypass-kavri0\" meta mark set 0x4b57\n"));
        QVERIFY(rules.contains("meta mark 0x4b57 oifname != \"kavri0\" ip saddr 192.0.2.130 masquerade\n"));
        // Let out before the kill switch, IPv4 only.
        QVERIFY(rules.contains("oifname \"lo\" accept\n    meta mark 0x4b57 meta nfproto ipv4 accept\n"));
        QVERIFY(rules.contains("ct direction reply ct status snat accept\n    iifname != \"kavri0\" ip daddr 192.0.2.130 counter drop\n"));
    }
};

QTEST_GUILESS_MAIN(FirewallRulesetTest)
#include "firewall_ruleset_test.moc"
