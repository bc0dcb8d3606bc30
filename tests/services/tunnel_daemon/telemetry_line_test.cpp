/*
 * Checks how an answer of the daemon becomes one line of JSON. telemetryReading() turns an exit
 * code and a text into a reading, telemetryLine() adds the time, and the tests parse the line back
 * to look at its fields.
 */
#include <telemetry_line.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kavri::tunneld;

class TelemetryLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void carriesTheDaemonsReadingWithTheTime()
    {
        // The received count is larger than 32 bits can hold (4294967295), so a narrower number on
        // the way would show up below.
        const QByteArray line = telemetryLine(
            telemetryReading(
                {0,
                 QStringLiteral(
                     R"({"connected":true,"id":"t1","received":5000000000,"sent":7,"addresses":["192.0.2.130"],"stoppedByUser":false})")}),
            1798694737598);
        QVERIFY(line.endsWith('\n'));
        // A newline inside the object would split one sample in two for whoever reads line by
        // line.
        QCOMPARE(line.count('\n'), 1);
        const QJsonObject sample = QJsonDocument::fromJson(line).object();
        QCOMPARE(sample.value(u"available"), QJsonValue(true));
        QCOMPARE(sample.value(u"connected"), QJsonValue(true));
        QCOMPARE(sample.value(u"id"), QJsonValue(QStringLiteral("t1")));
        QCOMPARE(sample.value(u"received").toInteger(), 5000000000);
        QCOMPARE(sample.value(u"addresses").toArray(), QJsonArray{QStringLiteral("192.0.2.130")});
        QCOMPARE(sample.value(u"stoppedByUser"), QJsonValue(false));
        QCOMPARE(sample.value(u"timestamp").toInteger(), 1798694737598);
    }

    // Either sign is enough: a nonzero exit code, or an exit code of 0 with a text that is not
    // JSON.
    void unreachableDaemonIsUnavailable_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("not running") << 1
                                     << QStringLiteral(
                                            "The Kavri VPN background service is not running. Start it and try again.");
        QTest::newRow("not JSON") << 0 << QStringLiteral("on");
    }

    void unreachableDaemonIsUnavailable()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        const QJsonObject sample =
            QJsonDocument::fromJson(telemetryLine(telemetryReading({exitCode, text}), 1000)).object();
        QCOMPARE(sample.value(u"available"), QJsonValue(false));
        // The field has to be there and be false; a missing one would not compare equal.
        QCOMPARE(sample.value(u"connected"), QJsonValue(false));
        QCOMPARE(sample.value(u"timestamp").toInteger(), 1000);
    }
};

QTEST_GUILESS_MAIN(TelemetryLineTest)
#include "telemetry_line_test.moc"
