/*
 * Checks which action NextAction::of picks for a state: its label, its step, whether a second
 * disconnect button goes with it, and whether it can be pressed. The numbers in the row names
 * group the cases, and where several conditions hold at once the expected result shows which one
 * wins. One table covers the choice itself with states that leave the button enabled; the other
 * covers what disables it. Both evaluate the state at the fixture's own time.
 */
#include "screen_state.h"
#include "screens/connection/next_action.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::NextAction;
using kavri::VpnModelState;
using kavri::VpnPhase;
using kavri::test::ScreenState;
using Step = kavri::NextAction::Step;

// Lets Step be the type of a test column. The macro has to stand outside any namespace and before
// the first use of Step as a column type.
Q_DECLARE_METATYPE(Step)

class NextActionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void button_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("secondDisconnect");

        const ScreenState idle = ScreenState::signedIn();
        const ScreenState up = ScreenState::protectedTunnel();
        const auto killSwitchOn = [](VpnModelState &s) { s.killSwitch = true; };

        // A blocked phase with the tunnel up turns the main button into a check, so disconnecting
        // moves to the second button.
        QTest::newRow("1 tunnel up, blocked") << up.with([](VpnModelState &s) { s.phase = VpnPhase::blocked; })
                                              << u"Check protection"_s << Step::checkProtection << true;
        // Needs both live switching and a region other than the connected one. The main button no
        // longer disconnects, hence the second one.
        QTest::newRow("2 another location chosen while protected") << up.with([](VpnModelState &s) {
            s.switchSupported = true;
            s.region = u"eu-central-1"_s;
        }) << u"Switch location"_s << Step::switchLocation << true;
        // The same region change without switchSupported has no effect on the button.
        QTest::newRow("2 not without live switching") << up.with([](VpnModelState &s) { s.region = u"eu-central-1"_s; })
                                                      << u"Disconnect"_s << Step::disconnect << false;
        QTest::newRow("3 kill switch on, no assignment of this device")
            << idle.with(killSwitchOn) << u"Open Settings"_s << Step::openSettings << false;
        // withConnection() has to come first: the lambda dereferences s.connection. An assignment
        // that names another device counts the same as having none, so reconnecting is not
        // offered.
        QTest::newRow("3 kill switch on, assignment of another device")
            << idle.withConnection(u"ap-southeast-1"_s).with([](VpnModelState &s) {
                   s.killSwitch = true;
                   (*s.connection)[u"device_id"_s] = u"device-2"_s;
               })
            << u"Open Settings"_s << Step::openSettings << false;
        // "Reconnect" differs from "Connect" in its label alone; the step is the same.
        QTest::newRow("4 kill switch on, assignment of this device")
            << idle.withConnection(u"ap-southeast-1"_s).with(killSwitchOn) << u"Reconnect"_s << Step::connect << false;
        QTest::newRow("5 disconnected") << idle << u"Connect"_s << Step::connect << false;
        // An unknown kill switch is treated as not on, so the user is not sent to Settings.
        QTest::newRow("5 kill switch unknown")
            << idle.with([](VpnModelState &s) { s.killSwitch.reset(); }) << u"Connect"_s << Step::connect << false;
        // The kill switch is considered before the ended access: the next row has the same revoked
        // device without it and offers registration.
        QTest::newRow("6 access ended, kill switch on")
            << idle.withDevice(u"revoked"_s).with(killSwitchOn) << u"Open Settings"_s << Step::openSettings << false;
        // A revoked device gets a label of its own but still runs the connect step, unlike the
        // exhausted and expired ones below, which refresh access.
        QTest::newRow("7 device removed")
            << idle.withDevice(u"revoked"_s) << u"Register and connect"_s << Step::connect << false;
        QTest::newRow("8 allowance used up")
            << idle.withDevice(u"exhausted"_s) << u"Refresh access"_s << Step::refreshAccess << false;
        QTest::newRow("8 expired") << idle.withDevice(u"expired"_s) << u"Refresh access"_s << Step::refreshAccess
                                   << false;
        QTest::newRow("9 protected") << up << u"Disconnect"_s << Step::disconnect << false;
        // While the tunnel is up, ended access does not bring up the refresh step; disconnecting
        // comes first.
        QTest::newRow("9 access ended while the tunnel is up")
            << up.withDevice(u"exhausted"_s) << u"Disconnect"_s << Step::disconnect << false;
        // Ended access also outranks the blocked phase: compare row 1, where the same phase with
        // valid access asks for a check. Since the main button disconnects, no second one is
        // shown.
        QTest::newRow("9 access ended, tunnel up and blocked")
            << up.withDevice(u"revoked"_s).with([](VpnModelState &s) { s.phase = VpnPhase::blocked; })
            << u"Disconnect"_s << Step::disconnect << false;
        // No tunnel is up here, but split protection that is still in force gives the button
        // something to take down.
        QTest::newRow("9 only split protection holds") << idle.with([](VpnModelState &s) { s.splitProtection = true; })
                                                       << u"Disconnect"_s << Step::disconnect << false;
        // The tunnel is down between attempts, so the phase alone must keep "Disconnect"
        // available.
        QTest::newRow("9 reconnecting") << up.with([](VpnModelState &s) {
            s.phase = VpnPhase::reconnecting;
            s.tunnelUp = false;
        }) << u"Disconnect"_s << Step::disconnect
                                        << false;
    }

    void button()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(QString, label);
        QFETCH(Step, step);
        QFETCH(bool, secondDisconnect);
        const NextAction next = NextAction::of(fixture.state, fixture.nowMs());
        QCOMPARE(next.label, label);
        QCOMPARE(next.step, step);
        QCOMPARE(next.secondDisconnect, secondDisconnect);
        // No row of this table sets busy or verifying, so the button has to be enabled in all of
        // them.
        QVERIFY(next.enabled);
    }

    void disabledWhileBusy_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<bool>("enabled");
        const ScreenState blocked =
            ScreenState::protectedTunnel().with([](VpnModelState &s) { s.phase = VpnPhase::blocked; });
        const auto busy = [](VpnModelState &s) { s.busy = true; };
        const auto verifying = [](VpnModelState &s) { s.verifying = true; };
        QTest::newRow("busy") << ScreenState::signedIn().with(busy) << false;
        // Verifying disables just the step that would start another check. The last row shows that
        // a user can still disconnect in the meantime.
        QTest::newRow("check protection while verifying") << blocked.with(verifying) << false;
        QTest::newRow("check protection, idle") << blocked << true;
        QTest::newRow("disconnect while verifying") << ScreenState::protectedTunnel().with(verifying) << true;
    }

    void disabledWhileBusy()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(bool, enabled);
        QCOMPARE(NextAction::of(fixture.state, fixture.nowMs()).enabled, enabled);
    }
};

QTEST_GUILESS_MAIN(NextActionTest)
#include "next_action_test.moc"
