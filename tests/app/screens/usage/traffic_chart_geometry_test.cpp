/*
 * Checks the points that TrafficChartGeometry::of computes from a history of rates and an area
 * size. The table gives histories with the exact download and upload lines expected in a 300 by 84
 * area, and a separate test covers sixty points. Both lines share one vertical scale set by the
 * largest rate of either, with a floor of 1.0, and x depends on the position in the history alone.
 */
#include "screens/usage/traffic_chart_geometry.h"

#include <QtTest>

using kavri::TrafficChartGeometry;
using kavri::TrafficRate;
using Rates = std::deque<TrafficRate>;
using Points = QList<QPointF>;

// Lets QTest store the deque in a data column and fetch it again. Points needs no such line, as Qt
// registers a QList of a known type itself.
Q_DECLARE_METATYPE(Rates)

class TrafficChartGeometryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<Rates>("history");
        QTest::addColumn<Points>("download");
        QTest::addColumn<Points>("upload");
        // The area is 300 wide and 84 high: values map from y = 80 (zero) to y = 4 (the top).
        const double mib = 1024 * 1024;
        QTest::newRow("no points") << Rates{} << Points{} << Points{};
        // One point has no gap to spread over the width, so both lines stay empty.
        QTest::newRow("one point: nothing to draw") << Rates{{5, 5}} << Points{} << Points{};
        QTest::newRow("two points span the width")
            << Rates{{10, 0}, {0, 10}} << Points{{0, 4}, {300, 80}} << Points{{0, 80}, {300, 4}};
        QTest::newRow("all zero: along the bottom margin, the scale floor keeps it finite")
            << Rates{{0, 0}, {0, 0}, {0, 0}} << Points{{0, 80}, {150, 80}, {300, 80}}
            << Points{{0, 80}, {150, 80}, {300, 80}};
        // The scale is 1.0 and 76 pixels high: 0.5 lands at 80 - 38 = 42, 0.25 at 80 - 19 = 61 and
        // 1 at 4.
        QTest::newRow("below one byte per second: the floor of 1.0")
            << Rates{{0.5, 0}, {1, 0.25}} << Points{{0, 42}, {300, 4}} << Points{{0, 80}, {300, 61}};
        // 10 KiB is 10 / 2048 of 2 MiB, so upload sits about 0.37 pixels above the bottom margin.
        // A scale of its own would put it at the top.
        QTest::newRow("one shared scale: 2 MiB/s down, 10 KiB/s up")
            << Rates{{2 * mib, 10 * 1024}, {2 * mib, 10 * 1024}} << Points{{0, 4}, {300, 4}}
            << Points{{0, 80 - 76 * (10.0 / 2048)}, {300, 80 - 76 * (10.0 / 2048)}};
        // Five points leave four gaps of 300 / 4 = 75. With 4 as the largest rate, 3 maps to 80 -
        // 57 = 23.
        QTest::newRow("evenly spaced, whatever the rates")
            << Rates{{4, 0}, {2, 0}, {1, 0}, {0, 0}, {3, 0}}
            << Points{{0, 4}, {75, 42}, {150, 61}, {225, 80}, {300, 23}}
            << Points{{0, 80}, {75, 80}, {150, 80}, {225, 80}, {300, 80}};
    }

    void lines()
    {
        QFETCH(Rates, history);
        QFETCH(Points, download);
        QFETCH(Points, upload);
        const TrafficChartGeometry lines = TrafficChartGeometry::of(history, QSizeF(300, 84));
        QCOMPARE(lines.download, download);
        QCOMPARE(lines.upload, upload);
    }

    void sixtyPointsReachBothEdges()
    {
        // Sixty points have 59 gaps, so a width of 590 makes each step exactly 10. Dividing by 60
        // would leave the last point short of the right edge.
        const Rates history(60, TrafficRate{1, 1});
        const TrafficChartGeometry lines = TrafficChartGeometry::of(history, QSizeF(590, 84));
        QCOMPARE(lines.download.size(), 60);
        QCOMPARE(lines.download.first().x(), 0.0);
        QCOMPARE(lines.download.last().x(), 590.0);
        QCOMPARE(lines.download.at(1).x(), 10.0);
    }
};

QTEST_GUILESS_MAIN(TrafficChartGeometryTest)
#include "traffic_chart_geometry_test.moc"
