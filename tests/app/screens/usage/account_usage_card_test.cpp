/*
 * Checks the texts of the account usage card for free and paid plans without opening a window.
 * Each row pairs a signed-in state and a clock style with the title, amount and renewal line
 * expected from AccountUsageCard::of(). The time zone is fixed before the rows run, because
 * renewal times are written in local time.
 */
#include "screen_state.h"
#include "screens/usage/account_usage_card.h"

#include <QtTest>

#include <ctime>

using namespace Qt::StringLiterals;
using kavri::AccountUsageCard;
using kavri::VpnModelState;
using kavri::test::ScreenState;

namespace {

// Starts from the signed-in state and replaces the whole usage object, so a row's account holds
// only the fields it names.
ScreenState withAccount(const QJsonObject &account)
{
    return ScreenState::signedIn().with([&](VpnModelState &s) {
        s.usage = QJsonObject{{u"account"_s, account}, {u"stale"_s, false}};
    });
}

// 2026-01-05 22:04 UTC: Monday 5:04 PM in New York.
constexpr double renewsAt = 1767650640;

} // namespace

class AccountUsageCardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // tzset() makes the C library take up the new TZ value; without it the expected 5:04 PM
        // would depend on the machine.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void card_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<bool>("twentyFourHour");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("renewal");

        const double gb = 1'000'000'000;
        // Free plans count in decimal units: 10 GB less 2.5 GB used leaves 7.50 GB. Without
        // "expires" the card shows the text about registering a device.
        const QJsonObject free{{u"plan"_s, u"free"_s}, {u"used"_s, 2.5 * gb}, {u"allowance"_s, 10 * gb}};
        QJsonObject renewing = free;
        renewing[u"expires"_s] = renewsAt;
        // 12 GB used of 10 would leave minus 2, which the card must show as 0.00 GB.
        QJsonObject overused = renewing;
        overused[u"used"_s] = 12 * gb;

        QTest::newRow("free, not yet started")
            << withAccount(free) << false << u"Kavri VPN Free"_s << u"7.50 GB of 10.00 GB remaining \u00b7 1 device"_s
            << u"Your first 30 days start when you register a device."_s;
        QTest::newRow("free, 12-hour clock")
            << withAccount(renewing) << false << u"Kavri VPN Free"_s
            << u"7.50 GB of 10.00 GB remaining \u00b7 1 device"_s << u"Renews Mon, Jan 5 at 5:04 PM"_s;
        QTest::newRow("free, 24-hour clock")
            << withAccount(renewing) << true << u"Kavri VPN Free"_s
            << u"7.50 GB of 10.00 GB remaining \u00b7 1 device"_s << u"Renews Mon, Jan 5 at 17:04"_s;
        QTest::newRow("free, more used than allowed")
            << withAccount(overused) << false << u"Kavri VPN Free"_s
            << u"0.00 GB of 10.00 GB remaining \u00b7 1 device"_s << u"Renews Mon, Jan 5 at 5:04 PM"_s;
        // Paid plans show what was used, in binary units: 1536 / 1024 is 1.5 KiB, and 1024 × 1024
        // bytes are 1.0 MiB. The renewal line stays empty.
        QTest::newRow("paid") << withAccount(
                                     {{u"plan"_s, u"pro"_s}, {u"used"_s, 1536.0}, {u"allowance"_s, 1024.0 * 1024}})
                              << false << u"Across your account"_s << u"1.5 KiB of 1.0 MiB transferred"_s << QString();
        // A zero allowance counts as not yet active, even with some bytes used.
        QTest::newRow("paid, allowance awaiting activation")
            << withAccount({{u"plan"_s, u"pro"_s}, {u"used"_s, 5.0}, {u"allowance"_s, 0}}) << false
            << u"Across your account"_s << u"Your account allowance is awaiting activation."_s << QString();
        // The plan name is matched with its case, so "Free" gets the paid layout. The row also
        // leaves out "used", which must read as 0 B.
        QTest::newRow("plan spelled otherwise is not free")
            << withAccount({{u"plan"_s, u"Free"_s}, {u"allowance"_s, 1024.0}}) << false << u"Across your account"_s
            << u"0 B of 1.0 KiB transferred"_s << QString();
        // Without a usage record the card falls back to the same texts as a paid plan with no
        // allowance.
        QTest::newRow("no usage record") << ScreenState::signedIn() << false << u"Across your account"_s
                                         << u"Your account allowance is awaiting activation."_s << QString();
    }

    void card()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(bool, twentyFourHour);
        QFETCH(QString, title);
        QFETCH(QString, amount);
        QFETCH(QString, renewal);
        const AccountUsageCard card = AccountUsageCard::of(fixture.state, twentyFourHour);
        QCOMPARE(card.title, title);
        QCOMPARE(card.amountLine, amount);
        QCOMPARE(card.renewalLine, renewal);
    }
};

// The card is built from plain state, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(AccountUsageCardTest)
#include "account_usage_card_test.moc"
