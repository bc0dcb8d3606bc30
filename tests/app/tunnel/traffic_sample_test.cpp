/*
 * Checks how a TrafficSample is built from a JSON object and what its placeholder holds. The rows
 * of accepted_data() and malformed_data() carry JSON text, which record() parses before
 * TrafficSample::fromJson() reads it. Accepted rows list the resulting fields, defaults included,
 * while malformed rows need a FormatError. Together they draw the line between input that falls
 * back to a default and input that is refused.
 */
#include "core/errors.h"
#include "tunnel/traffic_sample.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::TrafficSample;

namespace {

// The same instant as the 1780000000123 written in the JSON rows, so both have to change together.
constexpr qint64 someTime = 1'780'000'000'123;

QJsonObject record(const QByteArray &json)
{
    // Text that doesn't parse, or isn't an object, becomes an empty object here, so a typing slip
    // in a row would look like a missing timestamp.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TrafficSampleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accepted_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<bool>("stoppedByUser");

        QTest::newRow("only a timestamp") << QByteArray(R"({"timestamp":1780000000123})") << false << false << QString()
                                          << 0ll << 0ll << someTime << QStringList() << false;
        QTest::newRow("every key")
            << QByteArray(R"({"timestamp":1780000000123,"available":true,"connected":true,"id":"t-1","received":2048,)"
                          R"("sent":512,"addresses":["127.77.0.2","10.0.0.2"],"stoppedByUser":true,"extra":[1]})")
            << true << true << u"t-1"_s << 2048ll << 512ll << someTime << QStringList{u"127.77.0.2"_s, u"10.0.0.2"_s}
            << true;
        // Text and numbers in these three flags read as false and aren't refused, unlike a wrong
        // type in the counters, the id or the addresses.
        QTest::newRow("only literal true counts")
            << QByteArray(R"({"timestamp":1780000000123,"available":"true","connected":1,"stoppedByUser":"yes"})")
            << false << false << QString() << 0ll << 0ll << someTime << QStringList() << false;
        QTest::newRow("nulls give defaults")
            << QByteArray(R"({"timestamp":1780000000123,"available":null,"id":null,"received":null,"sent":null,)"
                          R"("addresses":null})")
            << false << false << QString() << 0ll << 0ll << someTime << QStringList() << false;
        // Rounding would give 2 and 3 here, and a timestamp one millisecond later.
        QTest::newRow("fractions cut toward zero")
            << QByteArray(R"({"timestamp":1780000000123.9,"received":1.9,"sent":2.7})") << false << false << QString()
            << 1ll << 2ll << someTime << QStringList() << false;
        // This is 2^53 + 1, which a double would round to 9007199254740992, so the integer has to
        // be read without passing through one.
        QTest::newRow("counters beyond a double's precision stay exact")
            << QByteArray(R"({"timestamp":1780000000123,"received":9007199254740993})") << false << false << QString()
            << 9007199254740993ll << 0ll << someTime << QStringList() << false;
        QTest::newRow("negative timestamp") << QByteArray(R"({"timestamp":-1000})") << false << false << QString()
                                            << 0ll << 0ll << -1000ll << QStringList() << false;
    }

    void accepted()
    {
        QFETCH(QByteArray, json);
        const TrafficSample sample = TrafficSample::fromJson(record(json));
        QTEST(sample.available, "available");
        QTEST(sample.connected, "connected");
        QTEST(sample.id, "id");
        QTEST(sample.received, "received");
        QTEST(sample.sent, "sent");
        QTEST(sample.timestamp.toMSecsSinceEpoch(), "timestamp");
        // Equal instants in another zone would pass the check above, so the zone is compared by
        // itself.
        QCOMPARE(sample.timestamp.timeZone(), QTimeZone::systemTimeZone());
        QTEST(sample.addresses, "addresses");
        QTEST(sample.stoppedByUser, "stoppedByUser");
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no timestamp") << QByteArray(R"({"available":true})");
        QTest::newRow("null timestamp") << QByteArray(R"({"timestamp":null})");
        QTest::newRow("timestamp as text") << QByteArray(R"({"timestamp":"1780000000123"})");
        QTest::newRow("timestamp past the last date") << QByteArray(R"({"timestamp":1e300})");
        QTest::newRow("id as a number") << QByteArray(R"({"timestamp":1,"id":5})");
        QTest::newRow("received as text") << QByteArray(R"({"timestamp":1,"received":"12"})");
        QTest::newRow("sent as a bool") << QByteArray(R"({"timestamp":1,"sent":true})");
        // 1e19 is above the largest qint64, 9223372036854775807.
        QTest::newRow("counter past 64 bits") << QByteArray(R"({"timestamp":1,"received":1e19})");
        QTest::newRow("negative received") << QByteArray(R"({"timestamp":1,"received":-1})");
        // This value fits in a qint64, so it is refused for its sign and not its range.
        QTest::newRow("negative sent") << QByteArray(R"({"timestamp":1,"sent":-9.2e18})");
        // Cutting toward zero first would turn -0.5 into an acceptable 0, so the sign has to be
        // checked before the cut.
        QTest::newRow("negative fraction") << QByteArray(R"({"timestamp":1,"sent":-0.5})");
        QTest::newRow("addresses as text") << QByteArray(R"({"timestamp":1,"addresses":"127.77.0.2"})");
        QTest::newRow("address not a string") << QByteArray(R"({"timestamp":1,"addresses":["127.77.0.2",7]})");
    }

    void malformed()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(kavri::FormatError, TrafficSample::fromJson(record(json)));
    }

    void placeholderSaysReadingsAreUnavailable()
    {
        // The caller's time is kept as it is, while the empty id and the false flags set this
        // apart from a real reading with zero bytes.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(someTime, Qt::LocalTime);
        const TrafficSample sample = TrafficSample::placeholder(now);
        QVERIFY(!sample.available);
        QVERIFY(!sample.connected);
        QVERIFY(sample.id.isEmpty());
        QCOMPARE(sample.received, 0);
        QCOMPARE(sample.sent, 0);
        QCOMPARE(sample.timestamp, now);
        QVERIFY(sample.addresses.isEmpty());
        QVERIFY(!sample.stoppedByUser);
    }
};

QTEST_GUILESS_MAIN(TrafficSampleTest)
#include "traffic_sample_test.moc"
