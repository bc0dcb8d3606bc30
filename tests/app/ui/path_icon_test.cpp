/*
 * Checks the reader that turns SVG path data into a QPainterPath and the icon that paints such a
 * path. The reader is judged by the outline's bounds and its end point, or by an empty optional
 * for data it refuses. The icon is painted straight into an image without a window, and single
 * pixels are then read to tell stroke, fill and background apart.
 */
#include "ui/path_icon.h"
#include "ui/svg_path.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::painterPathFromSvg;
using kavri::PathIcon;

namespace {

// Outlines are compared by their exact bounds, to a hundredth of a unit.
bool sameBounds(const QRectF &actual, const QRectF &expected)
{
    // Curves and arcs are computed in floating point, so exact equality would be too strict.
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.01; };
    return near(actual.left(), expected.left()) && near(actual.top(), expected.top()) &&
        near(actual.right(), expected.right()) && near(actual.bottom(), expected.bottom());
}

QImage painted(PathIcon &icon)
{
    QImage image(int(icon.width()), int(icon.height()), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content; clearing it lets alpha 0 mean that nothing was painted
    // there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter);
    return image;
}

} // namespace

class PathIconTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsPathData_data()
    {
        QTest::addColumn<QString>("data");
        // Given as left, top, width and height: the first row spans x from 2 to 20 and y from 2 to
        // 19.5, hence 18 by 17.5.
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QPointF>("end");
        QTest::newRow("lines, horizontal and vertical")
            << u"M4 19.5 H20 V4 L2 2"_s << QRectF(2, 2, 18, 17.5) << QPointF(2, 2);
        QTest::newRow("pairs after a move are lines")
            << u"M5 16 9.5 11 19.5 6.5"_s << QRectF(5, 6.5, 14.5, 9.5) << QPointF(19.5, 6.5);
        QTest::newRow("commas, signs, decimals and exponents")
            << u"M-1,.5L1e1 -2.5e0"_s << QRectF(-1, -2.5, 11, 3) << QPointF(10, -2.5);
        // The control points lie at y = 10, but the curve peaks halfway at 0.75 * 10 = 7.5.
        QTest::newRow("cubic curve, bounded by the curve itself")
            << u"M0 0 C0 10 10 10 10 0"_s << QRectF(0, 0, 10, 7.5) << QPointF(10, 0);
        // After Z the current point is (2, 2) again, so V9 draws down from there and ends at (2,
        // 9), not below the last corner.
        QTest::newRow("close returns to the subpath's start")
            << u"M2 2 H6 V6 Z V9"_s << QRectF(2, 2, 4, 7) << QPointF(2, 9);
        QTest::newRow("two half circles make a circle")
            << u"M15.5 8.5 A3.5 3.5 0 1 1 8.5 8.5 A3.5 3.5 0 1 1 15.5 8.5 Z"_s << QRectF(8.5, 5, 7, 7)
            << QPointF(15.5, 8.5);
        // Sweep 1 turns towards +x then -y from the left end, as on screen: over the top.
        QTest::newRow("sweep 1 goes over the top")
            << u"M0 0 A5 5 0 0 1 10 0"_s << QRectF(0, -5, 10, 5) << QPointF(10, 0);
        QTest::newRow("sweep 0 goes under") << u"M0 0 A5 5 0 0 0 10 0"_s << QRectF(0, 0, 10, 5) << QPointF(10, 0);
        // The ends are 8 apart on a radius of 5, so the centre lies 3 from the line between them
        // and the small arc rises 5 - 3 = 2.
        QTest::newRow("small arc on a wider circle")
            << u"M0 0 A5 5 0 0 1 8 0"_s << QRectF(0, -2, 8, 2) << QPointF(8, 0);
        // The same chord the long way round: the centre is (4, -3), so the arc reaches 3 + 5 = 8
        // up and spans x from -1 to 9.
        QTest::newRow("large arc takes the long way")
            << u"M0 0 A5 5 0 1 1 8 0"_s << QRectF(-1, -8, 10, 8) << QPointF(8, 0);
        // Ends 10 apart need a radius of at least 5, so the radius of 1 is scaled up to 5 and
        // gives a half circle.
        QTest::newRow("radii too small grow to reach")
            << u"M0 0 A1 1 0 0 1 10 0"_s << QRectF(0, -5, 10, 5) << QPointF(10, 0);
        QTest::newRow("zero radius is a line") << u"M0 0 A0 4 0 0 1 10 2"_s << QRectF(0, 0, 10, 2) << QPointF(10, 2);
        // Empty data is valid and gives an empty path, which differs from the empty optional for
        // refused data.
        QTest::newRow("empty data, empty outline") << QString() << QRectF() << QPointF();
    }
    void readsPathData()
    {
        QFETCH(QString, data);
        QFETCH(QRectF, bounds);
        QFETCH(QPointF, end);
        const std::optional<QPainterPath> path = painterPathFromSvg(data);
        QVERIFY(path);
        QVERIFY2(sameBounds(path->boundingRect(), bounds),
                 qPrintable(u"bounds %1,%2 %3x%4"_s.arg(path->boundingRect().x())
                                .arg(path->boundingRect().y())
                                .arg(path->boundingRect().width())
                                .arg(path->boundingRect().height())));
        QCOMPARE(path->currentPosition(), end);
    }

    void refusesWhatItCannotDraw_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("not starting with a move") << u"L1 2"_s;
        QTest::newRow("a missing coordinate") << u"M1 2 L3"_s;
        // Valid SVG, like the relative command and the rotated arc below, but outside the subset
        // this reader supports.
        QTest::newRow("an unknown command") << u"M1 2 Q3 4 5 6"_s;
        QTest::newRow("a relative command") << u"M1 2 l3 4"_s;
        QTest::newRow("a number after close") << u"M1 2 H4 Z 5"_s;
        QTest::newRow("a rotated arc") << u"M0 0 A5 3 30 0 1 10 0"_s;
        QTest::newRow("an arc flag that is no flag") << u"M0 0 A5 5 0 2 1 10 0"_s;
        QTest::newRow("a sign without digits") << u"M- 2"_s;
        QTest::newRow("an exponent without digits") << u"M1e 2"_s;
        QTest::newRow("a letter in a number") << u"M1x2"_s;
    }
    void refusesWhatItCannotDraw()
    {
        QFETCH(QString, data);
        // One bad part refuses the whole text; the outline read up to that point is not handed
        // out.
        QVERIFY(!painterPathFromSvg(data));
    }

    // The icon strokes and fills on a grid scaled to its size; transparent parts are left out.
    void paintsOnItsGrid()
    {
        PathIcon icon;
        icon.setSize(QSizeF(48, 48));
        icon.setPath(u"M4 4 H20 V20 H4 Z"_s); // a square on the 24-unit grid, twice as large here
        icon.setColor(Qt::red);
        // In grid units as well: 2 units are 4 pixels here, so the top edge's stroke covers y from
        // 6 to 10.
        icon.setStrokeWidth(2);
        icon.setFillColor(Qt::blue);
        QImage image = painted(icon);
        QCOMPARE(image.pixelColor(24, 8), QColor(Qt::red));   // on the top edge, at y = 4 units
        QCOMPARE(image.pixelColor(24, 24), QColor(Qt::blue)); // inside
        QCOMPARE(qAlpha(image.pixel(2, 2)), 0);               // outside

        icon.setColor(Qt::transparent);
        image = painted(icon);
        // Without the stroke, the fill begins right at the outline, 4 units or 8 pixels down, so
        // this pixel changes from red to blue.
        QCOMPARE(image.pixelColor(24, 8).rgb(), QColor(Qt::blue).rgb()); // the fill reaches the edge

        icon.setGridSize(48); // the same data at its natural size: the square ends at 20 pixels
        image = painted(icon);
        QCOMPARE(image.pixelColor(12, 12), QColor(Qt::blue));
        // At the earlier scale the square reached 40 pixels and covered this point; now it ends at
        // 20.
        QCOMPARE(qAlpha(image.pixel(30, 30)), 0);
    }

    void unreadableDataDrawsNothing()
    {
        PathIcon icon;
        icon.setSize(QSizeF(24, 24));
        icon.setFillColor(Qt::blue);
        // A readable path is set first, so that the last check can tell a cleared outline from one
        // left over.
        icon.setPath(u"M4 4 H20 V20 H4 Z"_s);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unreadable icon path"_s));
        icon.setPath(u"M4 4 Q1"_s);
        // The property keeps the text it was given, even though nothing can be drawn from it.
        QCOMPARE(icon.path(), u"M4 4 Q1"_s);
        QCOMPARE(qAlpha(painted(icon).pixel(12, 12)), 0);
    }
};

QTEST_MAIN(PathIconTest)
#include "path_icon_test.moc"
