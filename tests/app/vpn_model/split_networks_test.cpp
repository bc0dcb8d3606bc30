/*
 * Checks parseBypassNetworks(), which turns the text of a bypass list into normalized networks or
 * throws a FormatError carrying the message for the user. The two data tables split along that
 * line: accepted() compares the returned list, including its order, and rejected() compares the
 * thrown message word for word. Rows that look alike but end differently mark where one rule stops
 * and the next begins.
 */
#include "core/errors.h"
#include "vpn_model/split_networks.h"

#include <QTest>

using namespace kavri;
using namespace Qt::StringLiterals;

namespace {
const QString notANetwork = u"Enter IPv4 addresses or CIDR subnets, for example 192.168.1.0/24."_s;
const QString reserved = u"Kavri VPN\u2019s DNS servers and tunnel subnet cannot bypass the VPN."_s;
const QString tooMany = u"Enter up to eight IPv4 addresses or subnets."_s;
const QString hostBits = u"Use the network address for each subnet."_s;
} // namespace

class SplitNetworksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("networks");
        QTest::newRow("two in order") << u"192.168.1.0/24, 172.16.0.0/12"_s
                                      << QStringList{u"192.168.1.0/24"_s, u"172.16.0.0/12"_s};
        QTest::newRow("bare address") << u"192.168.1.5"_s << QStringList{u"192.168.1.5/32"_s};
        // The prefix is read as a number, so 024 and +24 both mean 24. Octets are stricter: 01 and
        // +1 are refused in the rejected rows.
        QTest::newRow("leading zero prefix") << u"192.168.1.0/024"_s << QStringList{u"192.168.1.0/24"_s};
        QTest::newRow("signed prefix") << u"192.168.1.0/+24"_s << QStringList{u"192.168.1.0/24"_s};
        // Duplicates are dropped after normalizing: /016 becomes /16 first and then equals the
        // other two entries.
        QTest::newRow("duplicate") << u"10.1.0.0/16 10.1.0.0/16,10.1.0.0/016"_s << QStringList{u"10.1.0.0/16"_s};
        QTest::newRow("next to tunnel subnet") << u"10.77.1.0/24"_s << QStringList{u"10.77.1.0/24"_s};
        QTest::newRow("blank") << u"  \t "_s << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("eight with runs of separators")
            << u" 192.0.2.1,,192.0.2.2 \n192.0.2.3 ,192.0.2.4 192.0.2.5 192.0.2.6 192.0.2.7 192.0.2.8 "_s
            << QStringList{u"192.0.2.1/32"_s, u"192.0.2.2/32"_s, u"192.0.2.3/32"_s, u"192.0.2.4/32"_s,
                           u"192.0.2.5/32"_s, u"192.0.2.6/32"_s, u"192.0.2.7/32"_s, u"192.0.2.8/32"_s};
    }
    void accepted()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, networks);
        QCOMPARE(parseBypassNetworks(text), networks);
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The limit of eight counts entries as typed, before duplicates are merged: nine copies of
        // one address are too many.
        QTest::newRow("nine with duplicates")
            << u"1.2.3.4 1.2.3.4 1.2.3.4 1.2.3.4 1.2.3.4 1.2.3.4 1.2.3.4 1.2.3.4 1.2.3.4"_s << tooMany;
        QTest::newRow("host bits") << u"192.168.1.5/24"_s << hostBits;
        QTest::newRow("dns server") << u"1.1.1.1"_s << reserved;
        QTest::newRow("subnet with dns server") << u"1.0.0.0/8"_s << reserved;
        QTest::newRow("subnet with tunnel base") << u"10.0.0.0/8"_s << reserved;
        QTest::newRow("inside tunnel subnet") << u"10.77.0.9"_s << reserved;
        QTest::newRow("prefix zero") << u"0.0.0.0/0"_s << notANetwork;
        QTest::newRow("prefix 33") << u"192.168.1.0/33"_s << notANetwork;
        QTest::newRow("octet leading zero") << u"192.168.01.0/24"_s << notANetwork;
        QTest::newRow("empty prefix") << u"192.168.1.0/"_s << notANetwork;
        // A comma may not open the list, although blanks may, and doubled commas between entries
        // pass.
        QTest::newRow("leading comma") << u",192.168.1.0/24"_s << notANetwork;
        QTest::newRow("two slashes") << u"192.168.1.0/24/24"_s << notANetwork;
        QTest::newRow("host name") << u"example.test"_s << notANetwork;
        QTest::newRow("octet too big") << u"192.168.1.256"_s << notANetwork;
        QTest::newRow("signed octet") << u"192.168.+1.0/24"_s << notANetwork;
        // Entries are judged from left to right, so the host bits are reported before the reserved
        // address.
        QTest::newRow("first entry fails first") << u"192.168.1.5/24 1.1.1.1"_s << hostBits;
    }
    void rejected()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            parseBypassNetworks(text);
            // Reached only when nothing was thrown; an exception of another type is not caught
            // here and fails the test too.
            QFAIL("accepted");
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), message);
        }
    }
};

QTEST_GUILESS_MAIN(SplitNetworksTest)
#include "split_networks_test.moc"
