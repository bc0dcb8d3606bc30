/*
 * Loads the usage page on a model and checks that its items follow the states the test shows. Each
 * test creates the ScreenModel and then a PageHost on it, calls show() with a fixture, and reads
 * items back by object name. The page exists before the state changes, so the checks cover its
 * bindings and not just its first appearance. How the texts are computed is left to the card
 * tests.
 */
#include "page_host.h"
#include "screen_model.h"
#include "screens/usage/traffic_chart.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::PageHost;
using kavri::test::ScreenModel;
using kavri::test::ScreenState;

class UsagePageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void liveChartWhileRatesArrive()
    {
        ScreenModel screen;
        PageHost host(PageHost::Page::Usage, *screen.model);
        auto *chart = host.window()->findChild<TrafficChart *>();
        QVERIFY(chart);
        QVERIFY(!chart->isVisible());
        QCOMPARE(host.text("chartPlaceholder"), u"Connect to see live traffic"_s);

        // One rate is not enough for a line, so the chart stays hidden and just the placeholder
        // changes from connecting to waiting.
        screen.show(ScreenState::protectedTunnel().withTraffic(1, 1024, 0));
        QVERIFY(!chart->isVisible());
        QCOMPARE(host.text("chartPlaceholder"), u"Waiting for traffic samples\u2026"_s);

        screen.show(ScreenState::protectedTunnel().withTraffic(60, 2048, 512));
        QVERIFY(chart->isVisible());
        // The chart receives the history through the page, and all sixty points must arrive.
        QCOMPARE(chart->history().size(), std::size_t(60));
        // Guards the layout: a chart that is visible but has no width would pass the checks above.
        QCOMPARE(chart->width(), host.item("chartArea")->width());
        QCOMPARE(chart->height(), 84.0);
        QVERIFY(!host.shown("readingsUnavailable"));
        QCOMPARE(host.item("download")->property("value").toString(), u"2.0 KiB/s"_s);
        QCOMPARE(host.item("upload")->property("value").toString(), u"512 B/s"_s);
        // 60 samples of 2048 bytes make 122880 bytes, which is 120 KiB. At this size the text has
        // no decimal, unlike 2.0 KiB/s.
        QCOMPARE(host.text("downloaded"), u"Downloaded  120 KiB"_s);
    }

    void readingsUnavailable()
    {
        ScreenModel screen;
        PageHost host(PageHost::Page::Usage, *screen.model);
        // The traffic is set first and telemetry is then switched off, so the dashes can't come
        // from missing samples.
        screen.show(ScreenState::protectedTunnel().withTraffic(5, 2048, 512).with([](VpnModelState &s) {
            s.telemetryAvailable = false;
        }));
        QVERIFY(host.shown("readingsUnavailable"));
        QCOMPARE(host.item("download")->property("value").toString(), u"\u2014"_s);
        QCOMPARE(host.item("upload")->property("value").toString(), u"\u2014"_s);
    }

    void allowanceBarFollowsTheShareUsed()
    {
        ScreenModel screen;
        PageHost host(PageHost::Page::Usage, *screen.model);
        const double gib = 1024.0 * 1024 * 1024;
        screen.show(ScreenState::signedIn().withDevice(u"active"_s, gib, 4 * gib));
        QCOMPARE(host.text("allowanceHeadline"), u"3.0 GiB remaining"_s);
        const QQuickItem *bar = host.item("allowanceBar");
        // 1 GiB of 4 GiB is a quarter. Comparing with the bar's own width keeps the test
        // independent of the page's size.
        QCOMPARE(host.item("allowanceFill")->width(), bar->width() / 4);
    }
};

QTEST_MAIN(UsagePageTest)
#include "usage_page_test.moc"
