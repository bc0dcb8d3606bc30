/*
 * Checks the reading and writing of IPv4 addresses, networks with a prefix, and endpoints with a
 * port. Each parser returns an optional, so a refused text is an empty result and not an error.
 * The data functions give rows of text with the expected verdict, and the function of the same
 * name runs once per row. Accepted texts are written out again and must come back unchanged, which
 * holds the parsers to one spelling per value.
 */
#include "protocol/ipv4.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::Ipv4Endpoint;
using kavri::Ipv4Network;

class Ipv4Test : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void address_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("literal");
        QTest::addColumn<quint32>("value");
        // The first part is the highest byte: 203 is 0xCB, 0 is 0x00, 113 is 0x71 and 7 is 0x07,
        // which gives 0xCB007107.
        QTest::newRow("gateway") << u"203.0.113.7"_s << true << 0xCB007107u;
        // Zero is a valid address, so a caller has to test the optional itself and not the number
        // in it.
        QTest::newRow("zeros") << u"0.0.0.0"_s << true << 0u;
        QTest::newRow("top") << u"255.255.255.255"_s << true << 0xFFFFFFFFu;
        QTest::newRow("part over 255") << u"203.0.113.256"_s << false << 0u;
        QTest::newRow("leading zero") << u"203.0.113.07"_s << false << 0u;
        QTest::newRow("three parts") << u"203.0.113"_s << false << 0u;
        QTest::newRow("trailing dot") << u"1.2.3."_s << false << 0u;
        QTest::newRow("five parts") << u"203.0.113.7.1"_s << false << 0u;
        // The C function inet_aton reads 127.1 as 127.0.0.1. Here exactly four parts are required.
        QTest::newRow("shortened") << u"127.1"_s << false << 0u;
        // 3405803783 is 0xCB007107 in decimal, the gateway address of the first row as one number,
        // and is refused in that form.
        QTest::newRow("one number") << u"3405803783"_s << false << 0u;
        QTest::newRow("hex part") << u"0x7f.0.0.1"_s << false << 0u;
        QTest::newRow("host name") << u"gateway.example"_s << false << 0u;
        QTest::newRow("IPv6") << u"2001:db8::7"_s << false << 0u;
        QTest::newRow("mapped IPv6") << u"::ffff:203.0.113.7"_s << false << 0u;
        QTest::newRow("leading space") << u" 203.0.113.7"_s << false << 0u;
        QTest::newRow("trailing line end") << u"203.0.113.7\n"_s << false << 0u;
        QTest::newRow("sign") << u"+1.2.3.4"_s << false << 0u;
        QTest::newRow("negative zero") << u"1.2.3.-0"_s << false << 0u;
        QTest::newRow("empty part") << u"1..3.4"_s << false << 0u;
        // The first part is 203 in Arabic-Indic digits. A check by Unicode digit class would let
        // it through, so the digits must be ASCII.
        QTest::newRow("non-ASCII digits") << u"٢٠٣.0.113.7"_s << false << 0u;
        QTest::newRow("empty") << QString() << false << 0u;
    }

    void address()
    {
        QFETCH(QString, text);
        QFETCH(bool, literal);
        QFETCH(quint32, value);
        QCOMPARE(kavri::isIpv4Address(text), literal);
        // The value column counts for accepted rows alone; the 0u in a refused row is a filler.
        QCOMPARE(kavri::parseIpv4Address(text), literal ? std::optional<quint32>(value) : std::nullopt);
        if (literal)
            QCOMPARE(kavri::ipv4Text(value), text);
    }

    void network_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("network"); // empty: refused
        QTest::addColumn<bool>("hostBits");
        QTest::newRow("subnet") << u"192.0.2.0/24"_s << u"192.0.2.0/24"_s << false;
        // 130 is 10000010 in binary. A prefix of 25 keeps the top bit of the last byte, so the
        // network is 128 and the host bits left over are 2.
        QTest::newRow("interface address") << u"192.0.2.130/25"_s << u"192.0.2.128/25"_s << true;
        QTest::newRow("default route") << u"0.0.0.0/0"_s << u"0.0.0.0/0"_s << false;
        QTest::newRow("one host") << u"203.0.113.7/32"_s << u"203.0.113.7/32"_s << false;
        QTest::newRow("no prefix") << u"192.0.2.0"_s << QString() << false;
        QTest::newRow("prefix 33") << u"192.0.2.0/33"_s << QString() << false;
        QTest::newRow("prefix with a leading zero") << u"192.0.2.0/08"_s << QString() << false;
        QTest::newRow("empty prefix") << u"192.0.2.0/"_s << QString() << false;
        QTest::newRow("two prefixes") << u"192.0.2.0/24/8"_s << QString() << false;
        QTest::newRow("IPv6") << u"::/0"_s << QString() << false;
        QTest::newRow("trailing line end") << u"192.0.2.0/24\n"_s << QString() << false;
    }

    void network()
    {
        QFETCH(QString, text);
        QFETCH(QString, network);
        QFETCH(bool, hostBits);
        const std::optional<Ipv4Network> parsed = kavri::parseIpv4Network(text);
        QCOMPARE(parsed.has_value(), !network.isEmpty());
        if (!parsed)
            return;
        // The parsed value keeps the address as given, host bits included; network() is what
        // clears them.
        QCOMPARE(parsed->text(), text);
        QCOMPARE(parsed->network().text(), network);
        QCOMPARE(parsed->hasHostBits(), hostBits);
        QVERIFY(parsed->network().contains(parsed->address));
    }

    void networkContains()
    {
        // The optional is dereferenced unchecked, which is valid as long as the parser accepts
        // this literal.
        const Ipv4Network lan = *kavri::parseIpv4Network(u"192.0.2.0/24"_s);
        QVERIFY(lan.contains(*kavri::parseIpv4Address(u"192.0.2.255"_s)));
        QVERIFY(!lan.contains(*kavri::parseIpv4Address(u"192.0.3.0"_s)));
        // With prefix 0 no bit is compared, so even the highest address is inside. A mask made by
        // shifting a 32-bit value by 32 would be undefined in C++.
        QVERIFY(kavri::parseIpv4Network(u"0.0.0.0/0"_s)->contains(0xFFFFFFFFu));
        QCOMPARE(kavri::ipv4NetworkList({lan, *kavri::parseIpv4Network(u"0.0.0.0/0"_s)}), u"192.0.2.0/24,0.0.0.0/0"_s);
    }

    void endpoint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("gateway") << u"203.0.113.10:51820"_s << true;
        QTest::newRow("highest port") << u"203.0.113.10:65535"_s << true;
        QTest::newRow("port zero") << u"203.0.113.10:0"_s << false;
        // 65536 is one above the 16-bit range and would become 0 if it were cut to 16 bits.
        QTest::newRow("port out of range") << u"203.0.113.10:65536"_s << false;
        QTest::newRow("port with a leading zero") << u"203.0.113.10:051820"_s << false;
        QTest::newRow("no port") << u"203.0.113.10"_s << false;
        QTest::newRow("host name") << u"gateway.example:51820"_s << false;
        // The whole text must be an endpoint; a valid beginning followed by something else is
        // refused.
        QTest::newRow("command after it") << u"203.0.113.10:51820 && reboot"_s << false;
        QTest::newRow("trailing line end") << u"203.0.113.10:51820\n"_s << false;
    }

    void endpoint()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<Ipv4Endpoint> parsed = kavri::parseIpv4Endpoint(text);
        QCOMPARE(parsed.has_value(), valid);
        if (parsed)
            QCOMPARE(parsed->text(), text);
    }
};

QTEST_GUILESS_MAIN(Ipv4Test)
#include "ipv4_test.moc"
