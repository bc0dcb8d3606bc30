/*
 * Checks two helpers for programs that report telemetry: the comparison that tells a change of the
 * tunnel's state from mere traffic, and the reading of the report interval from the environment.
 * The comparison gets a base reading and a copy with some members replaced. The interval test sets
 * or clears the real environment variable of this process before each call.
 */
#include "telemetry/telemetry_reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::telemetry::intervalFromEnvironment;
using kavri::telemetry::sameTunnelState;

class TelemetryReadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What makes a program write a line at once: the tunnel's state, not its counters or the time.
    void tellAChangeOfTheTunnelFromMoreTraffic_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("same");
        QTest::newRow("more traffic") << u"{\"received\":900,\"sent\":80}"_s << true;
        // The stamp is 1000 above the one in the base reading and must not count as a change.
        QTest::newRow("a later time") << u"{\"timestamp\":1798694738598}"_s << true;
        QTest::newRow("connected") << u"{\"connected\":true}"_s << false;
        QTest::newRow("another tunnel") << u"{\"id\":\"t2\"}"_s << false;
        QTest::newRow("address gone") << u"{\"addresses\":[]}"_s << false;
        // The first address is unchanged, so a comparison of the first entry alone would miss
        // this.
        QTest::newRow("address added") << u"{\"addresses\":[\"192.0.2.130\",\"192.0.2.131\"]}"_s << false;
        QTest::newRow("stopped by the user") << u"{\"stoppedByUser\":true}"_s << false;
        QTest::newRow("unavailable") << u"{\"available\":false}"_s << false;
    }
    void tellAChangeOfTheTunnelFromMoreTraffic()
    {
        QFETCH(QString, next);
        QFETCH(bool, same);
        const QJsonObject before{{u"available"_s, true},
                                 {u"connected"_s, false},
                                 {u"id"_s, u"t1"_s},
                                 {u"received"_s, 10},
                                 {u"sent"_s, 5},
                                 {u"addresses"_s, QJsonArray{u"192.0.2.130"_s}},
                                 {u"stoppedByUser"_s, false},
                                 {u"timestamp"_s, qint64(1798694737598)}};
        QJsonObject after = before;
        const QJsonObject change = QJsonDocument::fromJson(next.toUtf8()).object();
        // insert() overwrites a member that exists, so a row names only what changes. An array is
        // replaced as a whole: the row with an empty list leaves no address.
        for (auto member = change.begin(); member != change.end(); ++member)
            after.insert(member.key(), member.value());
        QCOMPARE(sameTunnelState(before, after), same);
        // The answer must not depend on which reading came first.
        QCOMPARE(sameTunnelState(after, before), same);
    }

    void intervalFallsBackToASecond_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("milliseconds");
        // A null QByteArray stands for a variable that is not set at all, which isNull() tells
        // from one set to an empty text.
        QTest::newRow("unset") << QByteArray() << 1000;
        QTest::newRow("given") << QByteArray("250") << 250;
        // Zero and negative numbers are numbers, yet they fall back to 1000 as well, so the
        // interval stays positive.
        QTest::newRow("zero") << QByteArray("0") << 1000;
        QTest::newRow("negative") << QByteArray("-5") << 1000;
        QTest::newRow("not a number") << QByteArray("soon") << 1000;
    }
    void intervalFallsBackToASecond()
    {
        QFETCH(QByteArray, setting);
        if (setting.isNull())
            qunsetenv("KAVRI_TELEMETRY_INTERVAL_MS");
        else
            qputenv("KAVRI_TELEMETRY_INTERVAL_MS", setting);
        // The cast matches the int column, since QTEST needs both sides to be of one type.
        QTEST(int(intervalFromEnvironment().count()), "milliseconds");
    }
};

QTEST_GUILESS_MAIN(TelemetryReadingTest)
#include "telemetry_reading_test.moc"
