/*
 * Checks the DNS message code in both directions. Messages made by `dns::query` and `dns::reply`
 * are read back with `dns::parseQuery` and `dns::parseReply`, while hand-built packets test what
 * `parseQuery` turns down. The packets are joined from the constants below, so a row can spoil one
 * part and keep the rest valid. The last pair of slots covers `dns::isHostName`, the rule that
 * `dns::query` enforces by throwing.
 */
#include "protocol/dns_message.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// A query spelled out byte by byte: id 0x4b56, the flags, one question, then `rest`.
QByteArray packet(quint16 flags, const QByteArray &counts, const QByteArray &rest)
{
    // `counts` must be eight bytes, which with the id and flags makes the twelve-byte DNS header.
    // The flags go out high byte first.
    return QByteArray("\x4b\x56", 2) + char(flags >> 8) + char(flags & 0xff) + counts + rest;
}

// The lengths are spelled out because these literals contain zero bytes, where a plain conversion
// would stop.
const QByteArray oneQuestion("\x00\x01\x00\x00\x00\x00\x00\x00", 8);
// Each label follows its length and a zero ends the name: 2 + 5 + 5 + 1 = 13 bytes.
const QByteArray name("\x01k\x04leak\x04test\x00", 13);
const QByteArray typeAClassIn("\x00\x01\x00\x01", 4);

} // namespace

class DnsMessageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void queryReadsBackAndIsAnswered()
    {
        const QByteArray query = dns::query(0x1234, u"k7.leak.test"_s);
        const auto question = dns::parseQuery(query);
        QVERIFY(question);
        QCOMPARE(question->id, 0x1234);
        QCOMPARE(question->name, u"k7.leak.test"_s);
        QCOMPARE(question->type, 1);

        const QByteArray answer = dns::reply(*question, 0xc0000250); // 192.0.2.80
        // The address is the last thing in the message, high byte first, so 0xc0000250 ends it as
        // c0 00 02 50.
        QCOMPARE(answer.right(4), QByteArray("\xc0\x00\x02\x50", 4));
        const auto read = dns::parseReply(answer);
        QVERIFY(read);
        QCOMPARE(read->id, 0x1234);
        QCOMPARE(read->rcode, 0);
        QCOMPARE(read->answers, 1);
        // A query is no answer, and an answer no query.
        QVERIFY(!dns::parseReply(query));
        QVERIFY(!dns::parseQuery(answer));

        const auto refused = dns::parseReply(dns::reply(*question, std::nullopt, dns::Rcode::Refused));
        QCOMPARE(refused->rcode, 5);
        QCOMPARE(refused->answers, 0);
        // An AAAA question gets no A record.
        dns::Question aaaa = *question;
        // 28 is the AAAA type. The address is still passed in, so it is the type that must hold
        // the record back.
        aaaa.type = 28;
        QCOMPARE(dns::parseReply(dns::reply(aaaa, 0xc0000250))->answers, 0);
    }

    void queriesTheRecorderRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The one row that must be accepted; the test slot knows it by the start of its name, so
        // keep that when renaming.
        QTest::newRow("well formed, read in lower case")
            << packet(0x0100, oneQuestion, QByteArray("\x01K\x04LEAK\x04test\x00", 13) + typeAClassIn);
        QTest::newRow("an answer") << packet(0x8100, oneQuestion, name + typeAClassIn);
        QTest::newRow("another opcode") << packet(0x2800, oneQuestion, name + typeAClassIn);
        QTest::newRow("two questions") << packet(0x0100, QByteArray("\x00\x02\x00\x00\x00\x00\x00\x00", 8),
                                                 name + typeAClassIn + name + typeAClassIn);
        // The pointer leads to offset 12, where this name itself begins, so following it would
        // never end.
        QTest::newRow("a compressed name") << packet(0x0100, oneQuestion, QByteArray("\xc0\x0c", 2) + typeAClassIn);
        // The length byte announces 63 characters and only two follow.
        QTest::newRow("a label past the end") << packet(0x0100, oneQuestion, QByteArray("\x3fkk", 3));
        QTest::newRow("no type") << packet(0x0100, oneQuestion, name);
        QTest::newRow("trailing bytes") << packet(0x0100, oneQuestion, name + typeAClassIn + "x");
        QTest::newRow("another class") << packet(0x0100, oneQuestion, name + QByteArray("\x00\x01\x00\x03", 4));
        QTest::newRow("a label with a space")
            << packet(0x0100, oneQuestion, QByteArray("\x03k k\x04test\x00", 10) + typeAClassIn);
        QTest::newRow("the root") << packet(0x0100, oneQuestion, QByteArray("\x00", 1) + typeAClassIn);
        QTest::newRow("short") << QByteArray("\x4b\x56\x01\x00", 4);
    }

    void queriesTheRecorderRefuses()
    {
        QFETCH(QByteArray, bytes);
        const auto question = dns::parseQuery(bytes);
        if (QByteArray(QTest::currentDataTag()).startsWith("well formed")) {
            QVERIFY(question);
            QCOMPARE(question->name, u"k.leak.test"_s);
        } else {
            QVERIFY(!question);
        }
    }

    void namesAreHostNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << u"k1.leak.kavri.test"_s << true;
        QTest::newRow("inner hyphen") << u"a-b.test"_s << true;
        // Refused here, although `parseQuery` accepts capitals in a packet and lowers them.
        QTest::newRow("upper case") << u"K1.test"_s << false;
        QTest::newRow("edge hyphen") << u"-a.test"_s << false;
        QTest::newRow("empty label") << u"a..test"_s << false;
        // One character over the 63 that DNS allows in a label.
        QTest::newRow("long label") << QString(64, u'a') + u".test"_s << false;
        // Each label is within its limit, but the whole is 4 × 64 + 4 = 260 characters, over the
        // 253 a name may have.
        QTest::newRow("long name") << (QString(63, u'a') + u'.').repeated(4) + u"test"_s << false;
        QTest::newRow("not ASCII") << u"caf\u00e9.test"_s << false;
    }

    void namesAreHostNames()
    {
        QFETCH(QString, name);
        QTEST(dns::isHostName(name), "accepted");
        if (!dns::isHostName(name))
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, dns::query(1, name));
    }
};

QTEST_GUILESS_MAIN(DnsMessageTest)
#include "dns_message_test.moc"
