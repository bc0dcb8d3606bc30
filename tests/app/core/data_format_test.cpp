/*
 * Checks how amounts of data and transfer rates become text. An amount is scaled by 1024 up to TiB
 * and gets one decimal from KiB upwards while the scaled number is below 100. A rate is formatted
 * the same way with "/s" added, or as a dash when there is none.
 */
#include "core/data_format.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class DataFormatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bytes_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        const double kib = 1024;
        const double mib = kib * 1024;
        const double gib = mib * 1024;
        const double tib = gib * 1024;
        QTest::newRow("0") << 0.0 << u"0 B"_s;
        QTest::newRow("1023") << 1023.0 << u"1023 B"_s;
        QTest::newRow("1024") << kib << u"1.0 KiB"_s;
        QTest::newRow("1536") << 1536.0 << u"1.5 KiB"_s;
        QTest::newRow("100 KiB") << 100 * kib << u"100 KiB"_s;
        // The unit is chosen before rounding: just under 1024 KiB stays in KiB and rounds to 1024,
        // not to 1.0 MiB.
        QTest::newRow("1 MiB - 1") << mib - 1 << u"1024 KiB"_s;
        QTest::newRow("1 MiB") << mib << u"1.0 MiB"_s;
        QTest::newRow("5 GiB") << 5 * gib << u"5.0 GiB"_s;
        QTest::newRow("1024 TiB") << 1024 * tib << u"1024 TiB"_s;
        QTest::newRow("beyond TiB stays TiB") << 5000 * tib << u"5000 TiB"_s;

        // Rounding: halves away from zero, whole bytes below 1 KiB.
        QTest::newRow("fraction below a half") << 0.4 << u"0 B"_s;
        QTest::newRow("half a byte") << 0.5 << u"1 B"_s;
        QTest::newRow("1023.5 B is still bytes") << 1023.5 << u"1024 B"_s;
        // 1.25 is exact in binary, so this is a true half; rounding to even would give 1.2.
        QTest::newRow("1.25 KiB") << 1.25 * kib << u"1.3 KiB"_s;
        QTest::newRow("1.05 KiB") << 1.05 * kib << u"1.1 KiB"_s;
        QTest::newRow("just below 100 KiB keeps its decimal") << 99.94 * kib << u"99.9 KiB"_s;
        // 99.96 is below 100 and so keeps a decimal, although rounding then makes it 100.0.
        QTest::newRow("rounds up to 100.0 before the unit rule") << 99.96 * kib << u"100.0 KiB"_s;
        QTest::newRow("100.5 KiB") << 100.5 * kib << u"101 KiB"_s;
        QTest::newRow("1023.4 MiB") << 1023.4 * mib << u"1023 MiB"_s;
        QTest::newRow("2.5 MiB") << 2.5 * mib << u"2.5 MiB"_s;
    }

    void bytes()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(kavri::bytes(amount), text);
    }

    void speed_data()
    {
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<QString>("text");
        // No rate at all differs from a rate of zero, which is shown as 0 B/s.
        QTest::newRow("none") << std::optional<double>() << u"\u2014"_s;
        QTest::newRow("zero") << std::optional(0.0) << u"0 B/s"_s;
        QTest::newRow("fractional bytes") << std::optional(12.6) << u"13 B/s"_s;
        QTest::newRow("2 MiB/s") << std::optional(2.0 * 1024 * 1024) << u"2.0 MiB/s"_s;
    }

    void speed()
    {
        QFETCH(std::optional<double>, rate);
        QFETCH(QString, text);
        QCOMPARE(kavri::speed(rate), text);
    }
};

QTEST_GUILESS_MAIN(DataFormatTest)
#include "data_format_test.moc"
