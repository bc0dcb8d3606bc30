/*
 * Pins the exact English texts of the date and clock formatters for four instants. The set-up
 * fixes the time zone to Tokyo and the default locale to German before the rows run, so the
 * results do not depend on the machine, and a formatter that followed the locale would fail.
 */
#include "screens/common/date_time_format.h"

#include <QtTest>

#include <ctime>

using namespace Qt::StringLiterals;

class DateTimeFormatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // TZ has to be set before tzset, which makes the C library read it again.
        qputenv("TZ", "Asia/Tokyo");
        tzset();
        // The screens write English whatever the user's language.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void formats_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("longDate");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("twelveHour");
        QTest::addColumn<QString>("twentyFourHour");
        const auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        // Tokyo is UTC+9: the texts are in local time, whatever zone the value was made in.
        QTest::newRow("afternoon") << utc(2026, 1, 5, 8, 4) << u"Jan 5, 2026"_s << u"Mon, Jan 5"_s << u"5:04 PM"_s
                                   << u"17:04"_s;
        // 15:00 UTC plus nine hours is 24:00, which is 00:00 on January 5 and reads 12:00 AM on
        // the twelve-hour clock.
        QTest::newRow("midnight") << utc(2026, 1, 4, 15, 0) << u"Jan 5, 2026"_s << u"Mon, Jan 5"_s << u"12:00 AM"_s
                                  << u"00:00"_s;
        QTest::newRow("noon") << utc(2026, 12, 31, 3, 9) << u"Dec 31, 2026"_s << u"Thu, Dec 31"_s << u"12:09 PM"_s
                              << u"12:09"_s;
        // 20:30 plus nine hours is 29:30, so the local time is 05:30 one day later and the weekday
        // moves along with the date.
        QTest::newRow("crosses the date line")
            << utc(2026, 3, 10, 20, 30) << u"Mar 11, 2026"_s << u"Wed, Mar 11"_s << u"5:30 AM"_s << u"05:30"_s;
    }

    void formats()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, longDate);
        QFETCH(QString, shortDate);
        QFETCH(QString, twelveHour);
        QFETCH(QString, twentyFourHour);
        // The prefix is needed because the fetched locals hide the functions of the same name.
        QCOMPARE(kavri::longDate(at), longDate);
        QCOMPARE(kavri::shortDate(at), shortDate);
        QCOMPARE(kavri::clockTime(at), twelveHour);
        QCOMPARE(kavri::clockTime(at, true), twentyFourHour);
    }
};

QTEST_GUILESS_MAIN(DateTimeFormatTest)
#include "date_time_format_test.moc"
