/*
 * Checks the answers VpnModelState derives from its plain fields: access problems, session expiry,
 * protection, location switching, bypass editing and the resend countdown. No daemon, network or
 * running clock is involved, because fields are set directly and the time-dependent questions take
 * the moment as an argument. The larger tables carry a function that alters a default state; the
 * test builds the state from it and asks at the same fixed moment the function was given. Boundary
 * rows can therefore sit exactly on a limit or one millisecond inside it.
 */
#include "vpn_model/vpn_model_state.h"

#include <QJsonArray>
#include <QTest>

#include <functional>

using namespace kavri;
using namespace Qt::StringLiterals;

namespace {

// A state change applied to a fresh state, with "now" for the ones that depend on time.
using Fixture = std::function<void(VpnModelState &, const QDateTime &now)>;

// A fixed whole second, so offsets from it are exact and results don't depend on when the test
// runs. It must stay above nowMs, which is initialised from it.
const QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
const qint64 nowMs = now.toMSecsSinceEpoch();

// Every call starts from a default state, so no row can inherit fields from an earlier one. The
// fixture gets the same moment that the tests later pass as nowMs.
VpnModelState make(const Fixture &fixture)
{
    VpnModelState state;
    fixture(state, now);
    return state;
}

// Status and expiry sit inside the nested device object, while the stale flag sits beside it. The
// default of false makes the reading count as fresh.
QJsonObject usageWith(const QJsonObject &device, bool stale = false)
{
    return QJsonObject{{u"device"_s, device}, {u"stale"_s, stale}};
}

// Expiry times are JSON numbers in seconds, not milliseconds. The fraction of a second is dropped,
// which loses nothing for the whole-second test moment.
double secondsFrom(const QDateTime &time, int offset)
{
    return double(time.toSecsSinceEpoch() + offset);
}

// A verified, fresh, working connection.
void protectedConnection(VpnModelState &s, const QDateTime &at)
{
    s.phase = VpnPhase::connected;
    s.tunnelUp = true;
    s.telemetryAvailable = true;
    // Both ages are one millisecond inside their limits: a sample 3,999 ms old still counts and
    // one of 4 s does not; a verification 29,999 ms old counts and one of 30 s does not.
    s.lastSampleAt = at.addMSecs(-3'999);
    s.verifiedAt = at.addMSecs(-29'999);
    s.usage = usageWith(QJsonObject{{u"status"_s, u"active"_s}});
}

} // namespace

// QTest keeps table cells as QMetaType values, so these column types have to be declared, and at
// global scope.
Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(std::optional<VpnAccessIssue>)

class VpnModelStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accessIssue_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<std::optional<VpnAccessIssue>>("issue");
        const auto status = [](const QString &value) {
            return Fixture([value](VpnModelState &s, const QDateTime &) {
                s.usage = usageWith(QJsonObject{{u"status"_s, value}});
            });
        };
        QTest::newRow("no usage") << Fixture([](VpnModelState &, const QDateTime &) {})
                                  << std::optional<VpnAccessIssue>();
        QTest::newRow("active, no expiry") << status(u"active"_s) << std::optional<VpnAccessIssue>();
        QTest::newRow("revoked without key") << status(u"revoked"_s) << std::optional(VpnAccessIssue::removed);
        QTest::newRow("exhausted") << status(u"exhausted"_s) << std::optional(VpnAccessIssue::exhausted);
        QTest::newRow("expired") << status(u"expired"_s) << std::optional(VpnAccessIssue::expired);
        // A status word without a meaning of its own still ends access, as unavailable, instead of
        // passing as active.
        QTest::newRow("other word") << status(u"paused"_s) << std::optional(VpnAccessIssue::unavailable);
        // The status alone would give exhausted, but the device entry whose public key matches
        // ours has a revocation time, and that takes precedence.
        QTest::newRow("key revoked wins") << Fixture([](VpnModelState &s, const QDateTime &) {
            s.usage = usageWith(QJsonObject{{u"status"_s, u"exhausted"_s}});
            s.publicKey = u"K"_s;
            s.devices = QJsonArray{QJsonObject{{u"public_key"_s, u"K"_s}, {u"revoked_at"_s, 5}}};
        }) << std::optional(VpnAccessIssue::removed);
        // The member being present is not enough: a null revocation time leaves the device
        // registered.
        QTest::newRow("revoked_at null is registered") << Fixture([](VpnModelState &s, const QDateTime &) {
            s.publicKey = u"K"_s;
            s.devices = QJsonArray{QJsonObject{{u"public_key"_s, u"K"_s}, {u"revoked_at"_s, QJsonValue::Null}}};
        }) << std::optional<VpnAccessIssue>();
        // The limit is inclusive: access has already ended at the very second of expiry.
        QTest::newRow("expiry equal to now") << Fixture([](VpnModelState &s, const QDateTime &at) {
            s.usage = usageWith(QJsonObject{{u"status"_s, u"active"_s}, {u"expires"_s, secondsFrom(at, 0)}});
        }) << std::optional(VpnAccessIssue::expired);
        // Either expiry is enough to end access. Here the device has 60 s left, but the
        // connection's own expiry passed a second ago.
        QTest::newRow("assignment expired, device not") << Fixture([](VpnModelState &s, const QDateTime &at) {
            s.usage = usageWith(QJsonObject{{u"status"_s, u"active"_s}, {u"expires"_s, secondsFrom(at, 60)}});
            s.connection = QJsonObject{{u"expires"_s, secondsFrom(at, -1)}};
        }) << std::optional(VpnAccessIssue::expired);
        QTest::newRow("expiry ahead") << Fixture([](VpnModelState &s, const QDateTime &at) {
            s.connection = QJsonObject{{u"expires"_s, secondsFrom(at, 1)}};
        }) << std::optional<VpnAccessIssue>();
        // 1e17 seconds is 1e20 milliseconds, more than a 64-bit integer holds (about 9.2e18). Such
        // a value must still read as far in the future and not wrap round into the past.
        QTest::newRow("expiry beyond the last date") << Fixture([](VpnModelState &s, const QDateTime &) {
            s.connection = QJsonObject{{u"expires"_s, 1e17}};
        }) << std::optional<VpnAccessIssue>();
        QTest::newRow("expiry before the first date") << Fixture([](VpnModelState &s, const QDateTime &) {
            s.connection = QJsonObject{{u"expires"_s, -1e17}};
        }) << std::optional(VpnAccessIssue::expired);
    }
    void accessIssue()
    {
        QFETCH(Fixture, fixture);
        QFETCH(std::optional<VpnAccessIssue>, issue);
        const VpnModelState state = make(fixture);
        QCOMPARE(state.accessIssue(nowMs), issue);
        // accessEnded must agree with accessIssue in each row, so the two cannot drift apart.
        QCOMPARE(state.accessEnded(nowMs), issue.has_value());
    }

    void sessionExpiresAtPicksTheEarlier()
    {
        VpnModelState state;
        QVERIFY(!state.sessionExpiresAt().isValid());
        state.connection = QJsonObject{{u"expires"_s, 2000.5}};
        state.usage = usageWith(QJsonObject{{u"expires"_s, 1000.0}});
        QCOMPARE(state.sessionExpiresAt(), QDateTime::fromMSecsSinceEpoch(1'000'000));
        state.connection = QJsonObject{{u"expires"_s, 500.0019}};
        // Fractions of a millisecond are cut off, not rounded: 500.0019 s is 500,001.9 ms and
        // becomes 500,001.
        QCOMPARE(state.sessionExpiresAt(), QDateTime::fromMSecsSinceEpoch(500'001));
        state.connection = QJsonObject{{u"expires"_s, 1e300}};
        QCOMPARE(state.sessionExpiresAt(), QDateTime::fromMSecsSinceEpoch(1'000'000));
        state.usage.reset();
        // With only the 1e300 expiry left, the result must still be a valid time, since an invalid
        // one is the answer for no expiry at all.
        QVERIFY(state.sessionExpiresAt().isValid());
    }

    void usageStale_data()
    {
        QTest::addColumn<std::optional<QJsonObject>>("usage");
        QTest::addColumn<bool>("stale");
        QTest::newRow("none") << std::optional<QJsonObject>() << true;
        // Usage counts as fresh only with an explicit boolean false; a missing member or the text
        // "false" leaves it stale.
        QTest::newRow("no stale member") << std::optional(QJsonObject{{u"device"_s, QJsonObject()}}) << true;
        QTest::newRow("stale false") << std::optional(QJsonObject{{u"stale"_s, false}}) << false;
        QTest::newRow("stale as text") << std::optional(QJsonObject{{u"stale"_s, u"false"_s}}) << true;
    }
    void usageStale()
    {
        QFETCH(std::optional<QJsonObject>, usage);
        QFETCH(bool, stale);
        VpnModelState state;
        state.usage = usage;
        QCOMPARE(state.usageStale(), stale);
    }

    void isProtected_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<bool>("expected");
        QTest::newRow("verified and fresh") << Fixture(protectedConnection) << true;
        // Starts from the protected state and then applies one change, so a false result can be
        // put down to that change. The order matters, as the base would overwrite it otherwise.
        const auto breaking = [](std::function<void(VpnModelState &, const QDateTime &)> change) {
            return Fixture([change](VpnModelState &s, const QDateTime &at) {
                protectedConnection(s, at);
                change(s, at);
            });
        };
        QTest::newRow("verification 30 s old")
            << breaking([](VpnModelState &s, const QDateTime &at) { s.verifiedAt = at.addSecs(-30); }) << false;
        QTest::newRow("sample 4 s old") << breaking([](VpnModelState &s, const QDateTime &at) {
            s.lastSampleAt = at.addSecs(-4);
        }) << false;
        QTest::newRow("ending session") << breaking([](VpnModelState &s, const QDateTime &) { s.endingSession = true; })
                                        << false;
        QTest::newRow("not connected phase")
            << breaking([](VpnModelState &s, const QDateTime &) { s.phase = VpnPhase::verifying; }) << false;
        QTest::newRow("tunnel down") << breaking([](VpnModelState &s, const QDateTime &) { s.tunnelUp = false; })
                                     << false;
        QTest::newRow("readings unavailable")
            << breaking([](VpnModelState &s, const QDateTime &) { s.telemetryAvailable = false; }) << false;
        QTest::newRow("access ended") << breaking([](VpnModelState &s, const QDateTime &) {
            s.usage = usageWith(QJsonObject{{u"status"_s, u"exhausted"_s}});
        }) << false;
        QTest::newRow("never verified") << breaking([](VpnModelState &s, const QDateTime &) { s.verifiedAt = {}; })
                                        << false;
    }
    void isProtected()
    {
        QFETCH(Fixture, fixture);
        QFETCH(bool, expected);
        QCOMPARE(make(fixture).isProtected(nowMs), expected);
    }

    void locationRules()
    {
        VpnModelState state;
        QCOMPARE(state.regionName(), u"Singapore"_s);
        // A region code without a known name is shown as the code itself.
        QCOMPARE(state.locationName(u"eu-west-9"_s), u"eu-west-9"_s);
        protectedConnection(state, now);
        state.connection = QJsonObject{{u"region"_s, u"ap-southeast-1"_s}};
        QVERIFY(!state.canSwitchLocation(nowMs)); // not supported
        state.switchSupported = true;
        QVERIFY(state.canSwitchLocation(nowMs));
        QVERIFY(!state.switchSelected(nowMs)); // no region chosen means the default, which is active
        state.region = u"eu-central-1"_s;
        QVERIFY(state.switchSelected(nowMs));
        QCOMPARE(state.activeRegion(), std::optional(u"ap-southeast-1"_s));
        // A region that is not text rules out switching, even though the connection is still
        // protected and switching is supported.
        state.connection = QJsonObject{{u"region"_s, 7}};
        QVERIFY(!state.canSwitchLocation(nowMs));
    }

    void selectable_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<std::optional<QString>>("state");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("available") << true << std::optional<QString>() << true;
        // An unavailable gateway can still be chosen while it is starting or can be started on
        // demand; other states, or none, rule it out.
        QTest::newRow("starting") << false << std::optional(u"starting"_s) << true;
        QTest::newRow("on demand") << false << std::optional(u"on_demand"_s) << true;
        QTest::newRow("maintenance") << false << std::optional(u"maintenance"_s) << false;
        QTest::newRow("no state") << false << std::optional<QString>() << false;
    }
    void selectable()
    {
        QFETCH(bool, available);
        QFETCH(std::optional<QString>, state);
        QFETCH(bool, selectable);
        QCOMPARE((VpnGateway{u"x"_s, u"X"_s, available, state}.selectable()), selectable);
    }

    void bypassRules()
    {
        VpnModelState state;
        QVERIFY(!state.canEditBypass()); // states not read yet
        // Both settings must be known to be off; unset is not treated as off.
        state.killSwitch = false;
        state.splitProtection = false;
        QVERIFY(state.canEditBypass());
        // Wanting the tunnel is enough to lock the bypass and allow disconnecting, even though the
        // phase was never changed here.
        state.tunnelWanted = true;
        QVERIFY(!state.canEditBypass());
        QVERIFY(state.canDisconnect());

        state.appRouting = AppRoutingState::ready;
        state.appSplit = AppSplitSettings(true, {u"/a"_s});
        QVERIFY(state.useAppBypass());
        state.bypassNetworks = {u"192.0.2.0/24"_s};
        QVERIFY(!state.useAppBypass()); // IP rules win
    }

    void resendSeconds_data()
    {
        QTest::addColumn<int>("millisecondsLeft");
        QTest::addColumn<int>("seconds");
        // Rounds up, so 59,200 ms shows as 60 and the last 400 ms as 1; zero appears only once
        // resending is due. Times already past stay at zero instead of going negative.
        QTest::newRow("59.2 s") << 59'200 << 60;
        QTest::newRow("0.4 s") << 400 << 1;
        QTest::newRow("due") << 0 << 0;
        QTest::newRow("past") << -1'500 << 0;
    }
    void resendSeconds()
    {
        QFETCH(int, millisecondsLeft);
        QFETCH(int, seconds);
        VpnModelState state;
        // With no resend time set there is nothing to wait for.
        QCOMPARE(state.resendSeconds(nowMs), 0);
        state.resendAt = now.addMSecs(millisecondsLeft);
        QCOMPARE(state.resendSeconds(nowMs), seconds);
    }
};

QTEST_GUILESS_MAIN(VpnModelStateTest)
#include "vpn_model_state_test.moc"
