/*
 * Checks the drawn tray icon of the three kinds by reading pixels back: a data row names the disc
 * colour and one point of the white mark, and the test looks for both in the 48 by 48 image, after
 * comparing the icon's sizes with trayIconSizes.
 */
#include "tray_icon_art.h"

#include <QtTest>

using namespace kavri;

Q_DECLARE_METATYPE(kavri::TrayIconKind)

class TrayIconArtTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void drawnAtEverySize_data()
    {
        QTest::addColumn<TrayIconKind>("kind");
        // A point on the disc clear of the white mark, and the mark's own point.
        QTest::addColumn<QColor>("disc");
        QTest::addColumn<QPoint>("mark");
        QTest::newRow("active: green disc, check mark")
            << TrayIconKind::active << QColor(0x1E, 0x9E, 0x4A) << QPoint(21, 31);
        QTest::newRow("inactive: grey disc, bar")
            << TrayIconKind::inactive << QColor(0x7A, 0x80, 0x88) << QPoint(24, 24);
        QTest::newRow("attention: amber disc, exclamation mark")
            << TrayIconKind::attention << QColor(0xE8, 0xA3, 0x17) << QPoint(24, 36);
    }
    void drawnAtEverySize()
    {
        QFETCH(TrayIconKind, kind);
        QFETCH(QColor, disc);
        QFETCH(QPoint, mark);
        const QIcon icon = trayIconArt(kind);
        QVERIFY(!icon.isNull());
        QList<QSize> sizes;
        for (const int size : trayIconSizes)
            sizes.append(QSize(size, size));
        // Comparing lists covers their order and length too, so a size added to the icon has to be
        // added to trayIconSizes as well.
        QCOMPARE(icon.availableSizes(), sizes);

        const QImage large = icon.pixmap(48, 48).toImage();
        QCOMPARE(large.size(), QSize(48, 48));
        QCOMPARE(qAlpha(large.pixel(0, 0)), 0); // round, on a clear background
        // High on the disc, above the marks; the colour must match exactly, with no blending.
        QCOMPARE(large.pixelColor(24, 6), disc);
        QCOMPARE(large.pixelColor(mark), QColor(Qt::white));
    }
};

QTEST_MAIN(TrayIconArtTest)
#include "tray_icon_art_test.moc"
