/*
 * Checks the status mark that StatusMark::of derives from a state: a busy indicator, a check mark
 * or, with both flags false, the plain shield, plus the name of a colour role. The rows combine
 * busy, phase, kill switch and access to show that the symbol and the colour are decided
 * separately. No row expects both the indicator and the check mark.
 */
#include "screen_state.h"
#include "screens/connection/status_mark.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::StatusMark;
using kavri::VpnModelState;
using kavri::VpnPhase;
using kavri::test::ScreenState;

class StatusMarkTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mark_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<bool>("busyIndicator");
        QTest::addColumn<bool>("checkMark");
        QTest::addColumn<QString>("colorRole");

        const ScreenState idle = ScreenState::signedIn();
        const ScreenState up = ScreenState::protectedTunnel();
        // Builds a change for with() that sets busy and a phase together. The phase is captured by
        // value because the returned lambda outlives this call.
        const auto busyIn = [](VpnPhase phase) {
            return [phase](VpnModelState &s) {
                s.busy = true;
                s.phase = phase;
            };
        };
        QTest::newRow("authorizing") << idle.with(busyIn(VpnPhase::authorizing)) << true << false
                                     << u"onSurfaceVariant"_s;
        QTest::newRow("connecting") << idle.with(busyIn(VpnPhase::connecting)) << true << false
                                    << u"onSurfaceVariant"_s;
        QTest::newRow("verifying") << up.with(busyIn(VpnPhase::verifying)) << true << false << u"onSurfaceVariant"_s;
        // The kill switch changes the colour to error while the indicator keeps running.
        QTest::newRow("reconnecting, kill switch on")
            << idle.with(busyIn(VpnPhase::reconnecting)).with([](VpnModelState &s) { s.killSwitch = true; }) << true
            << false << u"error"_s;
        // Being busy is not enough for the indicator; the phase has to be one of those under way.
        QTest::newRow("busy while disconnected: shield")
            << idle.with(busyIn(VpnPhase::disconnected)) << false << false << u"onSurfaceVariant"_s;
        // The phase is not enough either. The tunnel is up, but the check mark is also withheld
        // during this phase.
        QTest::newRow("verifying, not busy: shield") << up.with([](VpnModelState &s) { s.phase = VpnPhase::verifying; })
                                                     << false << false << u"onSurfaceVariant"_s;
        QTest::newRow("protected") << up << false << true << u"primary"_s;
        // An action that runs while connected leaves the check mark in place instead of replacing
        // it with the indicator.
        QTest::newRow("protected while an action runs")
            << up.with(busyIn(VpnPhase::connected)) << false << true << u"primary"_s;
        QTest::newRow("blocked") << up.with([](VpnModelState &s) { s.phase = VpnPhase::blocked; }) << false << false
                                 << u"error"_s;
        QTest::newRow("access ended") << idle.withDevice(u"exhausted"_s) << false << false << u"error"_s;
        // A kill switch that is on without a tunnel is shown as an error, although the plain
        // disconnected state below is neutral.
        QTest::newRow("kill switch on, tunnel down")
            << idle.with([](VpnModelState &s) { s.killSwitch = true; }) << false << false << u"error"_s;
        QTest::newRow("disconnected") << idle << false << false << u"onSurfaceVariant"_s;
    }

    void mark()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(bool, busyIndicator);
        QFETCH(bool, checkMark);
        QFETCH(QString, colorRole);
        const StatusMark mark = StatusMark::of(fixture.state, fixture.nowMs());
        QCOMPARE(mark.busyIndicator, busyIndicator);
        QCOMPARE(mark.checkMark, checkMark);
        QCOMPARE(mark.colorRole(), colorRole);
    }
};

QTEST_GUILESS_MAIN(StatusMarkTest)
#include "status_mark_test.moc"
