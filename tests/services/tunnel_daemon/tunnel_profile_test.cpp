/*
 * Fills a tunnel profile by hand, DNS and bypass entries included, and checks which of its values
 * reach the WireGuard configuration text and which stay out of it.
 */
#include <tunnel_profile.h>

#include <QTest>

using namespace Qt::StringLiterals;

class TunnelProfileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wireGuardSeesOnlyItsOwnKeys()
    {
        kavri::TunnelProfile profile;
        profile.privateKey = QByteArray(32, 'k');
        profile.address = *kavri::parseIpv4Network(u"192.0.2.130/32"_s);
        profile.dns = {*kavri::parseIpv4Address(u"192.0.2.53"_s)};
        profile.bypassNetworks = {*kavri::parseIpv4Network(u"192.0.2.0/24"_s)};
        profile.bypassApps = {u"/usr/bin/app"_s};
        profile.peerPublicKey = QByteArray(32, 'p');
        profile.endpointAddress = *kavri::parseIpv4Address(u"203.0.113.10"_s);
        profile.endpointPort = 51820;
        profile.allowedIps = {*kavri::parseIpv4Network(u"0.0.0.0/0"_s)};

        // The mark goes in as a number and must come out in hexadecimal with its 0x prefix.
        const QByteArray config = kavri::tunneld::wireGuardConfig(profile, 0x4b56);
        QVERIFY(config.contains("FwMark = 0x4b56\n"));
        QVERIFY(config.contains("Endpoint = 203.0.113.10:51820\n"));
        // DNS and Address are wg-quick settings that plain `wg` rejects; "Bypass" covers both the
        // network and the application entries.
        QVERIFY(!config.contains("Bypass"));
        QVERIFY(!config.contains("DNS"));
        QVERIFY(!config.contains("Address"));
    }
};

QTEST_GUILESS_MAIN(TunnelProfileTest)
#include "tunnel_profile_test.moc"
