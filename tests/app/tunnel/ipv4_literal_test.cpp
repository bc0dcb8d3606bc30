/*
 * Checks that kavri::isIPv4Literal accepts exactly four decimal parts from 0 to 255 and refuses
 * the looser spellings that some address parsers let through.
 */
#include "tunnel/ipv4_literal.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class Ipv4LiteralTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void literal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("literal");
        QTest::newRow("gateway") << u"203.0.113.7"_s << true;
        QTest::newRow("zeros") << u"0.0.0.0"_s << true;
        QTest::newRow("top") << u"255.255.255.255"_s << true;
        QTest::newRow("part over 255") << u"203.0.113.256"_s << false;
        // Some parsers read a leading zero as octal, so one text could mean two addresses.
        QTest::newRow("leading zero") << u"203.0.113.07"_s << false;
        QTest::newRow("three parts") << u"203.0.113"_s << false;
        QTest::newRow("five parts") << u"203.0.113.7.1"_s << false;
        // Classic parsers expand this to 127.0.0.1.
        QTest::newRow("shortened") << u"127.1"_s << false;
        QTest::newRow("one number") << u"3405803783"_s << false;
        QTest::newRow("hex part") << u"0x7f.0.0.1"_s << false;
        QTest::newRow("host name") << u"gateway.example"_s << false;
        QTest::newRow("IPv6") << u"2001:db8::7"_s << false;
        QTest::newRow("mapped IPv6") << u"::ffff:203.0.113.7"_s << false;
        QTest::newRow("leading space") << u" 203.0.113.7"_s << false;
        QTest::newRow("trailing line end") << u"203.0.113.7\n"_s << false;
        QTest::newRow("sign") << u"+1.2.3.4"_s << false;
        QTest::newRow("empty part") << u"1..3.4"_s << false;
        // These Arabic-Indic digits spell 203, and a Unicode-aware digit test would accept them.
        QTest::newRow("non-ASCII digits") << u"٢٠٣.0.113.7"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void literal()
    {
        QFETCH(QString, text);
        // QTEST compares the result with the column of the given name in the current row.
        QTEST(kavri::isIPv4Literal(text), "literal");
    }
};

QTEST_GUILESS_MAIN(Ipv4LiteralTest)
#include "ipv4_literal_test.moc"
