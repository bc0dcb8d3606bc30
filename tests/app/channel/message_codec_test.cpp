/*
 * Checks the value codec against the hand-written vectors and then with values that have no
 * written bytes. Exact vectors are tested in both directions, lenient ones only when decoding, and
 * malformed ones for the offset of the error. Round trips cover extremes and combinations, and the
 * last tests cover NaN and map lookup.
 */
#include "channel/message_codec.h"
#include "channel_printers.h"
#include "channel_vectors.h"
#include "malformed_rows.h"

#include <QtTest>

#include <cmath>

using namespace kavri;
using namespace kavri::test;

namespace {

// Fills the columns that both the exact and the lenient test fetch by name.
void addValueRows(const std::vector<ValueVector> &vectors)
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ChannelValue>("value");
    for (const ValueVector &vector : vectors)
        QTest::newRow(vector.name) << vector.bytes << vector.value;
}

} // namespace

class MessageCodecTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void handWrittenBytes_data() { addValueRows(valueVectors()); }

    void handWrittenBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ChannelValue, value);
        // Encoding is compared with fixed bytes, since a round trip alone would not notice a
        // mistake made the same way in both directions.
        QCOMPARE(encodeMessage(value), bytes);
        QCOMPARE(decodeMessage(bytes), value);
    }

    void lenientSizes_data() { addValueRows(lenientVectors()); }

    void lenientSizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ChannelValue, value);
        QCOMPARE(decodeMessage(bytes), value);
    }

    void malformedBytes_data() { addMalformedRows(malformedValueVectors()); }
    void malformedBytes() { expectDecodeError(decodeMessage); }

    // A wrapped buffer is read where it lies: a fault must not depend on bytes beyond the view.
    void neverReadsPastTheView()
    {
        const QByteArray backing = hex("07 05 61 62 63 64 65");
        // The view holds a size of 5 but only "ab". The rest of the text lies right behind it in
        // memory, so a decoder that looked there would succeed.
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeMessage(QByteArrayView(backing).first(4)));
        QCOMPARE(decodeMessage(backing), text("abcde"));
    }

    void roundTrips_data()
    {
        QTest::addColumn<ChannelValue>("value");
        QTest::newRow("integer extremes")
            << ChannelValue(ChannelList{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                                        std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()});
        // The texts between the floats shift them, so the padding is 5, 4, 3 and then 5 bytes.
        QTest::newRow("floats at every alignment") << ChannelValue(
            ChannelList{0.1, text("x"), -0.0, text("xy"), 1e308, ChannelList{std::numeric_limits<double>::infinity()}});
        QTest::newRow("non-ASCII text") << text("Kavri VPN · You’re protected — 日本 🛡");
        // More than 65535 bytes, so the size needs its uint32 form.
        QTest::newRow("large bytes") << ChannelValue(QByteArray(70000, '\xff'));
        QTest::newRow("list of 300 entries: uint16 count") << ChannelValue(ChannelList(300, ChannelValue(true)));
        QTest::newRow("map of mixed keys and nested maps") << ChannelValue(
            ChannelMap{{text("outer"), ChannelMap{{text("inner"), ChannelMap{{qint64(5), QByteArray("\x00\x01", 2)}}}}},
                       {{}, ChannelList{}},
                       {2.5, ChannelMap{}}});
    }

    void roundTrips()
    {
        QFETCH(ChannelValue, value);
        QCOMPARE(decodeMessage(encodeMessage(value)), value);
    }

    void notANumberKeepsItsBits()
    {
        const double nan = std::nan("0x5");
        const QByteArray bytes = encodeMessage(nan);
        // NaN is unequal to itself, so the bytes are compared instead of the values; they also
        // show that the payload bits survive.
        QCOMPARE(encodeMessage(decodeMessage(bytes)), bytes);
        QVERIFY(std::isnan(*decodeMessage(bytes).asFloat64()));
    }

    void lookupFindsTextKeysOnly()
    {
        // The integer key comes first, so a lookup that converted keys to text would return "one".
        const ChannelValue map = ChannelMap{{1, text("one")}, {text("1"), text("text one")}};
        QCOMPARE(*map.lookup(u"1"), text("text one"));
        QCOMPARE(map.lookup(u"2"), nullptr);
        // A lookup on a value that is not a map finds nothing and does not fail.
        QCOMPARE(ChannelValue(text("1")).lookup(u"1"), nullptr);
    }
};

QTEST_GUILESS_MAIN(MessageCodecTest)
#include "message_codec_test.moc"
