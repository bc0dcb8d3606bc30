/*
 * Checks the texts and the bar share that DeviceAllowanceCard::of derives from a model state and a
 * time in milliseconds. Each data function lists fixtures built from a signed-in ScreenState, and
 * the slot of the same name fetches a row, builds the card and compares it. The time comes from
 * the fixture too, so ages come out the same on every run. One table covers the amounts and the
 * status headline, the other the footnote about how old the gateway's figures are.
 */
#include "screen_state.h"
#include "screens/usage/device_allowance_card.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::DeviceAllowanceCard;
using kavri::VpnModelState;
using kavri::test::ScreenState;

namespace {

// The leading 1024.0 makes the whole product a double. In plain int arithmetic 4 * gib would be
// 2^32 and overflow.
constexpr double gib = 1024.0 * 1024 * 1024;

// Builds a device with 1 of 4 GiB used whose usage was reported the given number of seconds before
// the fixture's own clock. A fraction survives because the subtraction is done in double, and a
// negative argument puts the report in the future. withDevice has to come before the lambda, which
// dereferences s.usage.
ScreenState reportedAgo(double seconds)
{
    const ScreenState base = ScreenState::signedIn();
    return base.withDevice(u"active"_s, gib, 4 * gib).with([&](VpnModelState &s) {
        (*s.usage)[u"reported_at"_s] = double(base.nowSeconds()) - seconds;
    });
}

} // namespace

class DeviceAllowanceCardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void amounts_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("usedLine");

        const ScreenState idle = ScreenState::signedIn();
        QTest::newRow("no device usage") << idle << u"Your device allowance starts when you connect."_s << 0.0
                                         << u"Activates on connection"_s;
        QTest::newRow("a quarter used") << idle.withDevice(u"active"_s, gib, 4 * gib) << u"3.0 GiB remaining"_s << 0.25
                                        << u"1.0 GiB of 4.0 GiB used"_s;
        // Both results are clamped: 4 - 5 GiB would leave a negative remainder, shown as 0 B, and
        // 5 / 4 = 1.25 is cut to a full bar. The used line keeps the real 5.0 GiB.
        QTest::newRow("more used than allowed") << idle.withDevice(u"active"_s, 5 * gib, 4 * gib) << u"0 B remaining"_s
                                                << 1.0 << u"5.0 GiB of 4.0 GiB used"_s;
        // A limit of 0 must not become a divisor: the share is 0.0 although 5 GiB were used.
        QTest::newRow("no allowance: empty bar")
            << idle.withDevice(u"active"_s, 5 * gib, 0) << u"0 B remaining"_s << 0.0 << u"5.0 GiB of 0 B used"_s;
        // Replaces the whole usage object, so the device has a status and no amounts. The missing
        // numbers must read as 0, not fail.
        QTest::newRow("amounts missing count as 0") << idle.with([](VpnModelState &s) {
            s.usage = QJsonObject{{u"device"_s, QJsonObject{{u"status"_s, u"active"_s}}}};
        }) << u"0 B remaining"_s << 0.0 << u"0 B of 0 B used"_s;
        QTest::newRow("exhausted") << idle.withDevice(u"exhausted"_s, 4 * gib, 4 * gib) << u"Data allowance used up"_s
                                   << 1.0 << u"4.0 GiB of 4.0 GiB used"_s;
        QTest::newRow("expired") << idle.withDevice(u"expired"_s, gib, 4 * gib) << u"Session expired"_s << 0.25
                                 << u"1.0 GiB of 4.0 GiB used"_s;
        QTest::newRow("removed") << idle.withDevice(u"revoked"_s, gib, 4 * gib) << u"Device removed"_s << 0.25
                                 << u"1.0 GiB of 4.0 GiB used"_s;
        // The status here is none of active, exhausted, expired or revoked, so the general
        // headline applies while the bar and the used line still show the amounts.
        QTest::newRow("unavailable") << idle.withDevice(u"pending"_s, gib, 4 * gib) << u"VPN access unavailable"_s
                                     << 0.25 << u"1.0 GiB of 4.0 GiB used"_s;
    }

    void amounts()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(QString, headline);
        QFETCH(double, fraction);
        QFETCH(QString, usedLine);
        // Passing fixture.nowMs() instead of the system time keeps the result independent of when
        // the test runs.
        const DeviceAllowanceCard card = DeviceAllowanceCard::of(fixture.state, fixture.nowMs());
        QCOMPARE(card.headline, headline);
        // QCOMPARE compares doubles with a relative tolerance, so a row expecting 0.0 must be met
        // exactly.
        QCOMPARE(card.usedFraction, fraction);
        QCOMPARE(card.usedLine, usedLine);
    }

    void footnote_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<QString>("footnote");
        const ScreenState idle = ScreenState::signedIn();
        QTest::newRow("no usage record") << idle << u"Gateway usage is awaiting an update."_s;
        // The stale flag outranks a fresh report time: 5 seconds ago would otherwise be shown as
        // an age.
        QTest::newRow("stale") << reportedAgo(5).with([](VpnModelState &s) { (*s.usage)[u"stale"_s] = true; })
                               << u"Gateway usage is awaiting an update."_s;
        QTest::newRow("no stale member counts as stale")
            << reportedAgo(5).with([](VpnModelState &s) { s.usage->remove(u"stale"_s); })
            << u"Gateway usage is awaiting an update."_s;
        // There is a usage record here but no report time, so the footnote names the source
        // without an age.
        QTest::newRow("never reported") << idle.withDevice(u"active"_s) << u"Gateway-reported usage"_s;
        QTest::newRow("seconds ago") << reportedAgo(7) << u"Gateway update \u00b7 7s ago"_s;
        QTest::newRow("rounded towards zero") << reportedAgo(7.9) << u"Gateway update \u00b7 7s ago"_s;
        // A report 30 seconds ahead of the clock would give -30, and the age is held at 0.
        QTest::newRow("in the future") << reportedAgo(-30) << u"Gateway update \u00b7 0s ago"_s;
        // 3 * 3600 = 10800 seconds is above the cap, so the text stops at 9999s.
        QTest::newRow("three hours ago") << reportedAgo(3 * 3600) << u"Gateway update \u00b7 9999s ago"_s;
    }

    void footnote()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(QString, footnote);
        QCOMPARE(DeviceAllowanceCard::of(fixture.state, fixture.nowMs()).footnote, footnote);
    }
};

QTEST_GUILESS_MAIN(DeviceAllowanceCardTest)
#include "device_allowance_card_test.moc"
