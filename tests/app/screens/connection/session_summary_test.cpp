/*
 * Checks when SessionSummary::of is visible and how it words the end of the session and the
 * remaining allowance. The end comes from the connection's "expires" value and the allowance from
 * the usage data, so the rows remove one source to look at the other. Time zone and default locale
 * are fixed before the first row runs, since the expected texts contain local times.
 */
#include "screen_state.h"
#include "screens/connection/session_summary.h"

#include <QtTest>

#include <ctime>

using namespace Qt::StringLiterals;
using kavri::SessionSummary;
using kavri::VpnModelState;
using kavri::test::ScreenState;

namespace {

// 2026-01-05 22:04:00 UTC: 5:04 PM in New York.
constexpr double endsAt = 1767650640;

// Gives a protected tunnel that ends at this Unix time in seconds.
ScreenState endingAt(double seconds)
{
    return ScreenState::protectedTunnel().with([seconds](VpnModelState &s) {
        (*s.connection)[u"expires"_s] = seconds;
        // Without usage data the remaining text stays empty, so the row depends on the end date
        // alone.
        s.usage.reset();
    });
}

} // namespace

class SessionSummaryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // tzset() makes the C library read TZ again, so the variable has to be set first. Without
        // a fixed zone the expected hours would depend on the machine.
        qputenv("TZ", "America/New_York");
        tzset();
        // The end date is English whatever the user's language.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void summary_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("ends");
        QTest::addColumn<QString>("remaining");

        const ScreenState up = ScreenState::protectedTunnel();
        const double gib = 1024.0 * 1024 * 1024;
        // The fixture's own clock is 2026-06-01; the end dates below lie after it.
        const double june = double(up.nowSeconds());

        // 200 days after January 5 is July 24. New York is then on daylight time, four hours
        // behind UTC instead of five, so 22:04 UTC reads 6:04 PM and not 5:04 PM.
        QTest::newRow("afternoon") << endingAt(endsAt + 86400 * 200) << true << u"Ends Jul 24, 2026 at 6:04 PM"_s
                                   << QString();
        // The fixture's clock stands at noon in New York, so twelve hours later is midnight of the
        // next day, written as 12:00 AM and not 0:00.
        QTest::newRow("midnight") << endingAt(june + 12 * 3600) << true << u"Ends Jun 2, 2026 at 12:00 AM"_s
                                  << QString();
        QTest::newRow("noon, single-digit day")
            << endingAt(june + 86400 * 3) << true << u"Ends Jun 4, 2026 at 12:00 PM"_s << QString();
        // 2 GiB allowed less 0.5 GiB used leaves 1.5 GiB. With "expires" removed, the end text is
        // empty but the summary stays visible.
        QTest::newRow("remaining allowance")
            << up.withDevice(u"active"_s, 0.5 * gib, 2 * gib).with([](VpnModelState &s) {
                   s.connection->remove(u"expires"_s);
               })
            << true << QString() << u"1.5 GiB remaining"_s;
        // 2 GiB less 3 GiB would be -1 GiB; the result stops at zero.
        QTest::newRow("more used than allowed: never negative")
            << up.withDevice(u"active"_s, 3 * gib, 2 * gib).with([](VpnModelState &s) {
                   s.connection->remove(u"expires"_s);
               })
            << true << QString() << u"0 B remaining"_s;
        // withDevice() has to come first, because the lambda dereferences s.usage. 1024 bytes less
        // 0 is 1.0 KiB, and the stale flag adds the suffix without hiding the amount.
        QTest::newRow("stale usage") << up.withDevice(u"active"_s, 0, 1024).with([](VpnModelState &s) {
            s.connection->remove(u"expires"_s);
            (*s.usage)[u"stale"_s] = true;
        }) << true << QString() << u"1.0 KiB remaining \u00b7 Last reported"_s;
        // Known device usage keeps the summary visible even though both texts are empty, so a view
        // cannot take visible to mean that there is text.
        QTest::newRow("device usage without amounts: no amount line") << up.with([](VpnModelState &s) {
            s.connection->remove(u"expires"_s);
            s.usage = QJsonObject{{u"device"_s, QJsonObject{{u"status"_s, u"active"_s}}}, {u"stale"_s, false}};
        }) << true << QString() << QString();
        QTest::newRow("nothing known") << up.with([](VpnModelState &s) { s.connection->remove(u"expires"_s); }) << false
                                       << QString() << QString();
        // The end date is valid, but without verification the summary is hidden and its texts are
        // left empty too.
        QTest::newRow("not protected") << endingAt(endsAt + 86400 * 200).with([](VpnModelState &s) {
            s.verifiedAt = {};
        }) << false << QString() << QString();
    }

    void summary()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(bool, visible);
        QFETCH(QString, ends);
        QFETCH(QString, remaining);
        const SessionSummary summary = SessionSummary::of(fixture.state, fixture.nowMs());
        QCOMPARE(summary.visible, visible);
        QCOMPARE(summary.ends, ends);
        QCOMPARE(summary.remaining, remaining);
    }
};

QTEST_GUILESS_MAIN(SessionSummaryTest)
#include "session_summary_test.moc"
