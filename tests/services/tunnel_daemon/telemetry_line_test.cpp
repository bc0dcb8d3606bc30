#include <telemetry_line.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri::tunneld;

class TelemetryLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void carriesTheDaemonsReadingWithTheTime()
    {
        const QByteArray line = telemetryLine(
            telemetryReading(
                {0,
                 QStringLiteral(
                     R"({"connected":true,"id":"t1","received":5000000000,"sent":7,"addresses":["192.0.2.130"],"stoppedByUser":false})")}),
            1798694737598);
        QVERIFY(line.endsWith('\n'));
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
        QCOMPARE(sample.value(u"connected"), QJsonValue(false));
        QCOMPARE(sample.value(u"timestamp").toInteger(), 1000);
    }

    // What makes the program write a line at once: the tunnel's state, not its counters.
    void tellAChangeOfTheTunnelFromMoreTraffic_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("same");
        QTest::newRow("more traffic") << QStringLiteral(R"({"received":900,"sent":80})") << true;
        QTest::newRow("connected") << QStringLiteral(R"({"connected":true})") << false;
        QTest::newRow("another tunnel") << QStringLiteral(R"({"id":"t2"})") << false;
        QTest::newRow("address gone") << QStringLiteral(R"({"addresses":[]})") << false;
        QTest::newRow("address added") << QStringLiteral(R"({"addresses":["192.0.2.130","192.0.2.131"]})") << false;
        QTest::newRow("stopped by the user") << QStringLiteral(R"({"stoppedByUser":true})") << false;
    }
    void tellAChangeOfTheTunnelFromMoreTraffic()
    {
        QFETCH(QString, next);
        QFETCH(bool, same);
        QJsonObject status{{u"connected"_s, false},
                           {u"id"_s, u"t1"_s},
                           {u"received"_s, 10},
                           {u"sent"_s, 5},
                           {u"addresses"_s, QJsonArray{u"192.0.2.130"_s}},
                           {u"stoppedByUser"_s, false}};
        const QJsonObject before = telemetryReading({0, QString::fromUtf8(QJsonDocument(status).toJson())});
        const QJsonObject change = QJsonDocument::fromJson(next.toUtf8()).object();
        for (auto member = change.begin(); member != change.end(); ++member)
            status.insert(member.key(), member.value());
        const QJsonObject after = telemetryReading({0, QString::fromUtf8(QJsonDocument(status).toJson())});
        QCOMPARE(sameTunnelState(before, after), same);
        QVERIFY(!sameTunnelState(before, telemetryReading({1, QStringLiteral("not running")})));
    }
};

QTEST_GUILESS_MAIN(TelemetryLineTest)
#include "telemetry_line_test.moc"
