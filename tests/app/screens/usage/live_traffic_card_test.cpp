/*
 * Checks how LiveTrafficCard::of turns a model state into rates, totals, a chart switch and the
 * placeholder text. The rows start from a protected tunnel with traffic and take away one thing at
 * a time: the readings, the sample, the tunnel. This shows that rates, totals and chart disappear
 * under different conditions and not together.
 */
#include "screen_state.h"
#include "screens/usage/live_traffic_card.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::LiveTrafficCard;
using kavri::TrafficSample;
using kavri::VpnModelState;
using kavri::test::ScreenState;

class LiveTrafficCardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void card_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<bool>("chart");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("downloaded");
        QTest::addColumn<QString>("uploaded");

        const QString dash = u"\u2014"_s;
        const QString waiting = u"Waiting for traffic samples\u2026"_s;
        const QString connect = u"Connect to see live traffic"_s;
        const ScreenState up = ScreenState::protectedTunnel();
        // Five samples of 2 MiB down and 10 KiB up, so the totals below are 5 * 2 = 10.0 MiB and 5
        // * 10 = 50.0 KiB.
        const ScreenState flowing = up.withTraffic(5, 2 * 1024 * 1024, 10 * 1024);
        // Clears just the telemetry flag. The sample and the points stay, which is why the next
        // rows can still show totals and a chart.
        const auto readingsLost = [](VpnModelState &s) { s.telemetryAvailable = false; };

        QTest::newRow("live") << flowing << false << u"2.0 MiB/s"_s << u"10.0 KiB/s"_s << true << waiting
                              << u"10.0 MiB"_s << u"50.0 KiB"_s;
        // One sample gives a rate and a total (1536 / 1024 = 1.5 KiB) but a single point, which is
        // too few for a line.
        QTest::newRow("first rate: no chart yet") << up.withTraffic(1, 1536, 0) << false << u"1.5 KiB/s"_s << u"0 B/s"_s
                                                  << false << waiting << u"1.5 KiB"_s << u"0 B"_s;
        QTest::newRow("readings unavailable, tunnel up")
            << flowing.with(readingsLost) << true << dash << dash << true << waiting << u"10.0 MiB"_s << u"50.0 KiB"_s;
        // The placeholder sample must be applied last, to replace the one withTraffic left. With
        // it the totals turn into dashes and the chart goes too.
        QTest::newRow("placeholder sample: totals and chart gone")
            << flowing.with(readingsLost).withSample(TrafficSample::placeholder(up.now)) << true << dash << dash
            << false << waiting << dash << dash;
        // A tunnel that is down hides the rates but does not count as unavailable readings. The
        // chart follows the remaining points, while the placeholder already asks the user to
        // connect.
        QTest::newRow("tunnel down, points not yet cleared")
            << flowing.with([](VpnModelState &s) { s.tunnelUp = false; }) << false << dash << dash << true << connect
            << u"10.0 MiB"_s << u"50.0 KiB"_s;
        QTest::newRow("nothing yet") << ScreenState::signedIn() << true << dash << dash << false << connect << dash
                                     << dash;
    }

    void card()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(bool, unavailable);
        QFETCH(QString, download);
        QFETCH(QString, upload);
        QFETCH(bool, chart);
        QFETCH(QString, placeholder);
        QFETCH(QString, downloaded);
        QFETCH(QString, uploaded);
        const LiveTrafficCard card = LiveTrafficCard::of(fixture.state);
        QCOMPARE(card.readingsUnavailable, unavailable);
        QCOMPARE(card.download, download);
        QCOMPARE(card.upload, upload);
        QCOMPARE(card.showChart, chart);
        // The placeholder is filled in even when the chart is shown, so it is compared in every
        // row.
        QCOMPARE(card.chartPlaceholder, placeholder);
        // The label ends in two spaces, which are part of the expected text.
        QCOMPARE(card.downloaded, u"Downloaded  "_s + downloaded);
        QCOMPARE(card.uploaded, u"Uploaded  "_s + uploaded);
    }
};

QTEST_GUILESS_MAIN(LiveTrafficCardTest)
#include "live_traffic_card_test.moc"
