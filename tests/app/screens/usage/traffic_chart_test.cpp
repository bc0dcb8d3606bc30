/*
 * Renders a TrafficChart in a real window and checks when it repaints and which colours land on
 * chosen pixels. init() builds a new white window and chart for each test and cleanup() destroys
 * them, so no history or paint count carries over. The tests set a history, grab the window, which
 * forces a frame, and then look at the image or the counter.
 */
#include "screens/usage/traffic_chart.h"

#include <QQuickWindow>
#include <QtTest>

using kavri::TrafficChart;
using kavri::TrafficRate;

namespace {

class CountingChart : public TrafficChart
{
public:
    using TrafficChart::TrafficChart;
    // Counts the call and then paints as usual, so the pixel tests see the real drawing.
    void paint(QPainter *painter) override
    {
        ++paints;
        TrafficChart::paint(painter);
    }
    int paints = 0;
};

const QColor download(0x22, 0x5e, 0x7a);
const QColor upload(0x14, 0x6b, 0x51);

} // namespace

class TrafficChartTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QQuickWindow>();
        window->setColor(Qt::white);
        window->resize(300, 84);
        // The window's content item is the parent and deletes the chart along with the window.
        chart = new CountingChart(window->contentItem());
        chart->setSize(QSizeF(300, 84));
        chart->setDownloadColor(download);
        chart->setUploadColor(upload);
        window->show();
        // The grabs need a window that is really on screen, so each test starts after it has been
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() { window.reset(); }

    void repaintsOnlyForNewPoints()
    {
        const std::deque<TrafficRate> history{{1, 2}, {3, 4}};
        chart->setHistory(history);
        window->grabWindow();
        // Taken as a baseline, because the first frames may paint more than once. The later checks
        // count from here.
        const int painted = chart->paints;
        QVERIFY(painted > 0);

        chart->setHistory(history); // the model notified, no sample changed the points
        window->grabWindow();
        QCOMPARE(chart->paints, painted);

        chart->setHistory({{1, 2}, {3, 4}, {5, 6}});
        window->grabWindow();
        QCOMPARE(chart->paints, painted + 1);
    }

    void drawsBothSeriesOnTheSharedScale()
    {
        const double mib = 1024 * 1024;
        chart->setHistory({{2 * mib, 10 * 1024}, {2 * mib, 10 * 1024}, {2 * mib, 10 * 1024}});
        const QImage image = window->grabWindow();
        // Download reaches the top margin (y = 4); upload, far smaller, runs near the bottom one.
        QCOMPARE(image.pixelColor(150, 4), download);
        // Upload lies at y = 80 - 76 * 10 / 2048, about 79.6, so its line covers pixel row 79.
        QCOMPARE(image.pixelColor(150, 79), upload);
        QCOMPARE(image.pixelColor(150, 40), QColor(Qt::white));
    }

    void drawsUploadOverDownload()
    {
        // Two zero rates put both lines at y = 80, so the pixel shows which one is drawn last.
        chart->setHistory({{0, 0}, {0, 0}});
        const QImage image = window->grabWindow();
        QCOMPARE(image.pixelColor(150, 80), upload);
    }

    void drawsNothingForOnePoint()
    {
        chart->setHistory({{5, 5}});
        const QImage image = window->grabWindow();
        // Steps of 4 include rows 4 and 80, the top and bottom margins where a line would be most
        // likely.
        for (int y = 0; y < 84; y += 4)
            QCOMPARE(image.pixelColor(150, y), QColor(Qt::white));
    }

private:
    std::unique_ptr<QQuickWindow> window;
    // Not owned here: it is valid from init() until cleanup() resets the window.
    CountingChart *chart = nullptr;
};

// A QQuickWindow needs a GUI application, so the guiless main would not do.
QTEST_MAIN(TrafficChartTest)
#include "traffic_chart_test.moc"
