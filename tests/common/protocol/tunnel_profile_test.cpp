/*
 * Checks how a connection profile is decoded from base64, parsed into a TunnelProfile and written
 * back as text. One complete valid profile is the base: it is read field by field, saved and read
 * again, and then damaged in one place per row to see which sentence the refusal carries. Refusals
 * arrive as ProfileError, whose sentence is compared word for word. The base64 step is tested by
 * itself, since it limits the size and does not look at the profile's content.
 */
#include "protocol/tunnel_profile.h"

#include <QTest>

using namespace kavri;
using namespace Qt::StringLiterals;

namespace {

// 32 bytes take 44 base64 characters, the last of them one fill sign. Both keys have this form.
const QString key = u"wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWc="_s;
const QString peerKey = u"icr1hltYckbJbYP8IoHGgXZL7fHBrQ8XY5++DDyRsng="_s;

// The profile as the storage helper writes it, with every optional line.
QString fullProfile()
{
    // Order, spacing and blank lines matter, because profileText() must reproduce this text byte
    // for byte. Networks share one line with commas, while each application has a line of its own,
    // so a path may hold spaces.
    return u"[Interface]\nPrivateKey = "_s + key +
        u"\nAddress = 192.0.2.130/32\nDNS = 192.0.2.53\nBypassNetworks = 192.0.2.0/24,198.51.100.0/24\n"
        "BypassApp = /usr/bin/app\nBypassApp = /opt/Other App/run\n\n[Peer]\nPublicKey = "_s +
        peerKey + u"\nEndpoint = 203.0.113.10:51820\nAllowedIPs = 0.0.0.0/0\n"_s;
}

} // namespace

class TunnelProfileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryField()
    {
        const TunnelProfile profile = parseProfile(fullProfile().toUtf8());
        // The profile holds the decoded key bytes, not the base64 text.
        QCOMPARE(profile.privateKey, QByteArray::fromBase64(key.toLatin1()));
        QCOMPARE(profile.address.text(), u"192.0.2.130/32"_s);
        QCOMPARE(profile.dns, QList<quint32>{*parseIpv4Address(u"192.0.2.53"_s)});
        QCOMPARE(profile.bypassNetworks.size(), 2);
        QCOMPARE(profile.bypassNetworks.at(1).text(), u"198.51.100.0/24"_s);
        QCOMPARE(profile.bypassApps, (QStringList{u"/usr/bin/app"_s, u"/opt/Other App/run"_s}));
        QCOMPARE(ipv4Text(profile.endpointAddress), u"203.0.113.10"_s);
        // QCOMPARE wants the same type on both sides, hence the cast of the int literal.
        QCOMPARE(profile.endpointPort, quint16(51820));
        QCOMPARE(profile.allowedIps.at(0).text(), u"0.0.0.0/0"_s);
    }

    void savedFormReadsBackTheSame()
    {
        const TunnelProfile profile = parseProfile(fullProfile().toUtf8());
        // Comparing the text catches a lost line or a changed order; comparing the parsed profiles
        // in the next check covers the fields themselves.
        QCOMPARE(profileText(profile), fullProfile().toUtf8());
        QCOMPARE(parseProfile(profileText(profile)), profile);
    }

    void refusesWithASentence_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("sentence");
        const QString keyLine = u"PrivateKey = "_s + key;
        // 31, 32 and 33 bytes all encode to 44 characters and differ only in the fill: two signs,
        // one and none. The length of the text therefore cannot tell them apart, and the decoded
        // bytes have to be counted.
        QTest::newRow("key of 31 bytes") << keyLine
                                         << u"PrivateKey = "_s + QString::fromLatin1(QByteArray(31, 'x').toBase64())
                                         << u"The connection profile’s private key is not a 32-byte WireGuard key."_s;
        // The last character before the fill carries four bits of the key and two unused ones. c
        // is 28, binary 011100, and d is 29, binary 011101, so d sets an unused bit. A lenient
        // decoder would give the same 32 bytes for both texts.
        QTest::newRow("key with a non-zero tail")
            << keyLine << u"PrivateKey = wLA9S1oFbLbUG0Ah+yMdT8AmOlVaY1cGz+aKL2MvYTj="_s
            << u"The connection profile’s private key is not a 32-byte WireGuard key."_s;
        QTest::newRow("peer key of 33 bytes")
            << u"PublicKey = "_s + peerKey << u"PublicKey = "_s + QString::fromLatin1(QByteArray(33, 'x').toBase64())
            << u"The connection profile’s peer key is not a 32-byte WireGuard key."_s;
        QTest::newRow("host name endpoint")
            << u"203.0.113.10:51820"_s << u"gateway.example:51820"_s
            << u"The connection profile’s Endpoint is not an IPv4 address with a port."_s;
        QTest::newRow("shell in endpoint")
            << u"203.0.113.10:51820"_s << u"203.0.113.10:51820 && reboot"_s
            << u"The connection profile’s Endpoint is not an IPv4 address with a port."_s;
        QTest::newRow("port out of range")
            << u":51820"_s << u":65536"_s << u"The connection profile’s Endpoint is not an IPv4 address with a port."_s;
        // Some readers take a leading zero as octal, which would make 013 the number 11. The
        // refusal leaves no room for two readings.
        QTest::newRow("octet with a leading zero")
            << u"Address = 192.0.2.130/32"_s << u"Address = 192.0.2.013/32"_s
            << u"The connection profile’s Address is not an IPv4 address with its prefix."_s;
        QTest::newRow("address without prefix")
            << u"Address = 192.0.2.130/32"_s << u"Address = 192.0.2.130"_s
            << u"The connection profile’s Address is not an IPv4 address with its prefix."_s;
        // The first network in the list stays valid, so one bad entry is enough to refuse the
        // whole profile.
        QTest::newRow("bypass network without prefix")
            << u"198.51.100.0/24"_s << u"198.51.100.0"_s
            << u"The connection profile’s BypassNetworks holds an entry that is not an IPv4 network."_s;
        QTest::newRow("IPv6 allowed")
            << u"AllowedIPs = 0.0.0.0/0"_s << u"AllowedIPs = 0.0.0.0/0, ::/0"_s
            << u"The connection profile’s AllowedIPs holds an entry that is not an IPv4 network."_s;
        QTest::newRow("bypass prefix 33")
            << u"198.51.100.0/24"_s << u"198.51.100.0/33"_s
            << u"The connection profile’s BypassNetworks holds an entry that is not an IPv4 network."_s;
        QStringList networks;
        for (int n = 0; n < 65; ++n)
            networks << u"10.0.%1.0/24"_s.arg(n);
        QTest::newRow("65 allowed networks") << u"AllowedIPs = 0.0.0.0/0"_s << u"AllowedIPs = "_s + networks.join(u',')
                                             << u"The connection profile lists too many entries in AllowedIPs."_s;
        QTest::newRow("DNS host name") << u"DNS = 192.0.2.53"_s << u"DNS = resolver.example"_s
                                       << u"The connection profile’s DNS holds an entry that is not an IPv4 address."_s;
        // wg-quick runs PostUp as a shell command. The line lands before [Peer], so it counts as a
        // setting of [Interface], and it is refused there and not skipped.
        QTest::newRow("hook setting") << u"[Peer]"_s << u"PostUp = iptables -F\n[Peer]"_s
                                      << u"The connection profile has a setting this service does not support."_s;
        QTest::newRow("extra section") << u"[Peer]"_s << u"[Extra]\n[Peer]"_s
                                       << u"The connection profile has a section other than [Interface] and [Peer]."_s;
        QTest::newRow("second interface") << u"[Peer]"_s << u"[Interface]\n[Peer]"_s
                                          << u"The connection profile has more than one [Interface] section."_s;
        // DNS may stand once, unlike BypassApp, which the valid profile repeats.
        QTest::newRow("key set twice") << u"DNS = 192.0.2.53"_s << u"DNS = 192.0.2.53\nDNS = 192.0.2.54"_s
                                       << u"The connection profile sets DNS more than once."_s;
        // The replaced text includes the line end, so the whole line goes and no empty setting
        // stays behind.
        QTest::newRow("no endpoint") << u"Endpoint = 203.0.113.10:51820\n"_s << QString()
                                     << u"The connection profile has no Endpoint."_s;
        QTest::newRow("setting before a section")
            << u"[Interface]\n"_s << u"Stray = 1\n[Interface]\n"_s
            << u"The connection profile has a line that is not a setting of a section."_s;
        QTest::newRow("relative app")
            << u"/usr/bin/app"_s << u"usr/bin/app"_s
            << u"The connection profile names an application that is not a plain absolute path."_s;
        // The path begins with a slash, but .. would lead it to /etc/shadow, so being absolute is
        // not enough.
        QTest::newRow("app path with ..")
            << u"/usr/bin/app"_s << u"/usr/bin/../../etc/shadow"_s
            << u"The connection profile names an application that is not a plain absolute path."_s;
        // The _s literal takes its length from the compiler, so the text goes on after the NUL
        // with an x. A C string would end there and look like the valid path.
        QTest::newRow("NUL byte") << u"/usr/bin/app"_s << u"/usr/bin/app\0x"_s
                                  << u"The connection profile holds control characters."_s;
    }

    void refusesWithASentence()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, sentence);
        QString text = fullProfile();
        // A row whose text no longer occurs in the base profile fails here, and not later with a
        // puzzling message about an accepted profile.
        QVERIFY(text.contains(from));
        // Replaces the first match alone, so a row damages one place and the rest of the profile
        // stays valid.
        text.replace(text.indexOf(from), from.size(), to);
        try {
            parseProfile(text.toUtf8());
            QFAIL("the profile was accepted");
        } catch (const ProfileError &error) {
            QCOMPARE(error.sentence(), sentence);
            // The sentence must not repeat the private key, which most rows leave untouched in the
            // text.
            QVERIFY(!error.sentence().contains(key));
        }
    }

    void inputMustBeStandardBase64WithinTheSizeLimit_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("sentence");
        // 16384 and 16385 bytes both encode to 21848 characters, so the limit has to count decoded
        // bytes. An empty sentence in a row means that the input is accepted.
        QTest::newRow("exactly 16384 bytes") << QByteArray(16384, '#').toBase64() << QString();
        QTest::newRow("16385 bytes") << QByteArray(16385, '#').toBase64() << u"Invalid connection profile."_s;
        // A line end after the base64 is allowed here, though not after a key.
        QTest::newRow("line end after it") << QByteArray("abc").toBase64() + "\n" << QString();
        // The two bytes encode to YWI= and the row sends YWI.
        QTest::newRow("missing fill") << QByteArray("ab").toBase64().replace("=", "")
                                      << u"The connection profile did not arrive in base64."_s;
        // These bytes give -_8= in the URL alphabet and +/8= in the standard one, so the row holds
        // both characters that differ.
        QTest::newRow("URL alphabet") << QByteArray("\xfb\xff").toBase64(QByteArray::Base64UrlEncoding)
                                      << u"The connection profile did not arrive in base64."_s;
        QTest::newRow("plain text") << QByteArray("[Interface]")
                                    << u"The connection profile did not arrive in base64."_s;
    }

    void inputMustBeStandardBase64WithinTheSizeLimit()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, sentence);
        try {
            decodeProfileInput(input);
            // Reached when the input was accepted. A row that expects a refusal then fails,
            // because its sentence is not empty.
            QCOMPARE(QString(), sentence);
        } catch (const ProfileError &error) {
            QCOMPARE(error.sentence(), sentence);
        }
    }
};

QTEST_GUILESS_MAIN(TunnelProfileTest)
#include "tunnel_profile_test.moc"
