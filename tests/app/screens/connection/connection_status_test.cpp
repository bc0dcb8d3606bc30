/*
 * Checks which title and sentence the connection screen shows for a given model state. The rows
 * start from one of two fixtures, signed in without a tunnel or with a protected tunnel, and
 * change just the fields that matter for the case. The number at the start of a row name is the
 * rank of the rule it covers: when several rules fit, the lower number wins. A new rule therefore
 * has to be placed by rank, and rows that satisfy two rules at once are the ones that guard the
 * order.
 */
#include "screen_state.h"
#include "screens/connection/connection_status.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::AppRoutingState;
using kavri::ConnectionStatus;
using kavri::VpnModelState;
using kavri::VpnPhase;
using kavri::test::ScreenState;

class ConnectionStatusTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void status_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");

        const ScreenState idle = ScreenState::signedIn();
        const ScreenState up = ScreenState::protectedTunnel();
        // Returns a modifier for with() that changes the phase alone, so the rest of the fixture
        // stays as it was.
        const auto phase = [](VpnPhase p) { return [p](VpnModelState &s) { s.phase = p; }; };
        // Starts from the protected fixture but takes the tunnel down, as a lost connection would.
        // An empty optional stands for a setting whose value is not known, which differs from a
        // known false.
        const auto reconnecting = [](std::optional<bool> split, std::optional<bool> kill) {
            return [=](VpnModelState &s) {
                s.phase = VpnPhase::reconnecting;
                s.tunnelUp = false;
                s.splitProtection = split;
                s.killSwitch = kill;
            };
        };

        // Access ended: first, whatever else holds.
        QTest::newRow("1 expired") << up.withDevice(u"expired"_s) << u"Session expired"_s
                                   << u"Your VPN session has ended. Check your access before connecting again."_s;
        // The expiry equals the current second exactly, so this pins the boundary: access has
        // ended at that moment and not one second later. The phase has not been changed, so the
        // clock alone decides.
        QTest::newRow("1 expired by the clock") << idle.withConnection(u"ap-southeast-1"_s).with([&](VpnModelState &s) {
            (*s.connection)[u"expires"_s] = double(idle.nowSeconds());
        }) << u"Session expired"_s << u"Your VPN session has ended. Check your access before connecting again."_s;
        // The tunnel is up and protected, yet the used-up allowance is reported first.
        QTest::newRow("2 exhausted") << up.withDevice(u"exhausted"_s) << u"Data allowance used up"_s
                                     << u"Check your access for an updated allowance."_s;
        QTest::newRow("3 removed by status")
            << idle.withDevice(u"revoked"_s) << u"Device removed"_s << u"This device\u2019s VPN access was revoked."_s;
        // Here the device list carries the removal and no device status is set. The tunnel is
        // still up, so this also shows that removal outranks the protected title.
        QTest::newRow("3 removed by the device list") << up.with([](VpnModelState &s) {
            s.devices = {QJsonObject{{u"id"_s, u"device-1"_s}, {u"public_key"_s, u"key-1"_s}, {u"revoked_at"_s, 1.0}}};
        }) << u"Device removed"_s << u"This device\u2019s VPN access was revoked."_s;
        QTest::newRow("4 unavailable") << idle.withDevice(u"suspended"_s) << u"VPN access unavailable"_s
                                       << u"Check for an update to your device\u2019s access."_s;

        // Protected, the bypass rules in force first.
        QTest::newRow("5 app bypass active")
            << up.with([](VpnModelState &s) { s.appRouting = AppRoutingState::active; }) << u"You\u2019re protected"_s
            << u"Selected apps can use your normal connection for IPv4 TCP."_s;
        // Paused rules keep the protected title; only the sentence changes, to say that a
        // reconnect is needed.
        QTest::newRow("6 app bypass paused")
            << up.with([](VpnModelState &s) { s.appRouting = AppRoutingState::paused; }) << u"You\u2019re protected"_s
            << u"App bypass is paused. Reconnect to apply it."_s;
        // Both parts are needed for this sentence: split protection on and at least one network in
        // the list. The next row has the first without the second.
        QTest::newRow("7 excluded networks") << up.with([](VpnModelState &s) {
            s.splitProtection = true;
            s.bypassNetworks = {u"192.0.2.0/24"_s};
        }) << u"You\u2019re protected"_s << u"Excluded IP addresses use your normal connection."_s;
        QTest::newRow("8 split protection without networks")
            << up.with([](VpnModelState &s) { s.splitProtection = true; }) << u"You\u2019re protected"_s
            << u"Your VPN connection to Singapore is verified."_s;
        // The sentence follows the region of the running connection. The chosen region can differ
        // from it until the next connect.
        QTest::newRow("8 names the running location, not the chosen one")
            << up.withConnection(u"eu-central-1"_s) << u"You\u2019re protected"_s
            << u"Your VPN connection to Frankfurt is verified."_s;
        // A region without a known display name is shown by its id, so the sentence does not end
        // up with a gap.
        QTest::newRow("8 unknown location shows its id")
            << up.withConnection(u"sa-east-1"_s) << u"You\u2019re protected"_s
            << u"Your VPN connection to sa-east-1 is verified."_s;

        QTest::newRow("9 authorizing, default location")
            << idle.with(phase(VpnPhase::authorizing)) << u"Preparing your connection"_s
            << u"Connecting to Singapore."_s;
        // Before a connection exists the chosen region is named; the row above shows the default
        // used when nothing is chosen.
        QTest::newRow("9 authorizing, chosen location") << idle.with([](VpnModelState &s) {
            s.phase = VpnPhase::authorizing;
            s.region = u"eu-central-1"_s;
        }) << u"Preparing your connection"_s << u"Connecting to Frankfurt."_s;
        QTest::newRow("10 connecting") << idle.with(phase(VpnPhase::connecting)) << u"Connecting"_s
                                       << u"Starting the tunnel to Singapore."_s;

        // Both protections are on, so two sentences would fit, and the one about protected traffic
        // has to win.
        QTest::newRow("11 reconnecting, split protection wins over the kill switch")
            << up.with(reconnecting(true, true)) << u"Reconnecting"_s
            << u"Protected traffic stays blocked while Kavri VPN reconnects."_s;
        QTest::newRow("12 reconnecting, kill switch on")
            << up.with(reconnecting(false, true)) << u"Reconnecting"_s
            << u"The kill switch blocks internet access while Kavri VPN reconnects."_s;
        // Unknown split protection does not hide a kill switch that is known to be on.
        QTest::newRow("12 reconnecting, kill switch on, split unknown")
            << up.with(reconnecting(std::nullopt, true)) << u"Reconnecting"_s
            << u"The kill switch blocks internet access while Kavri VPN reconnects."_s;
        // Both have to be known as off before the text may say that traffic can use the normal
        // connection.
        QTest::newRow("13 reconnecting, both off")
            << up.with(reconnecting(false, false)) << u"Reconnecting"_s
            << u"Traffic may use your normal connection while Kavri VPN reconnects."_s;
        // With the kill switch unknown the text admits it, although split protection is known to
        // be off. Treating unknown as off would give the sentence of rule 13 instead.
        QTest::newRow("14 reconnecting, kill switch unknown")
            << up.with(reconnecting(false, std::nullopt)) << u"Reconnecting"_s
            << u"Kavri VPN is checking the tunnel. Firewall status is unknown."_s;
        QTest::newRow("14 reconnecting, both unknown")
            << up.with(reconnecting(std::nullopt, std::nullopt)) << u"Reconnecting"_s
            << u"Kavri VPN is checking the tunnel. Firewall status is unknown."_s;

        const QString blocked =
            u"The persistent kill switch is on. Reconnect or open Settings to allow direct access."_s;
        // Shared by the next row too: no tunnel, but a kill switch that still holds traffic back,
        // so the title speaks of the block and not of being disconnected.
        QTest::newRow("15 internet blocked")
            << idle.with([](VpnModelState &s) { s.killSwitch = true; }) << u"Internet blocked"_s << blocked;
        // The phase still says connected while the tunnel is down. Rule 16 would fit as well, so
        // this row guards that the block is reported before the checking text.
        QTest::newRow("15 before checking: connected phase, tunnel down") << up.with([](VpnModelState &s) {
            s.tunnelUp = false;
            s.killSwitch = true;
        }) << u"Internet blocked"_s << blocked;
        // Only the split protection value differs from the first row of rule 15. Unknown is not
        // taken as off, so the state falls through to the plain disconnected text.
        QTest::newRow("15 not with split protection unknown") << idle.with([](VpnModelState &s) {
            s.killSwitch = true;
            s.splitProtection = std::nullopt;
        }) << u"Disconnected"_s << u"Connect to Singapore to start using the VPN."_s;

        const QString checking = u"Kavri VPN is verifying the VPN connection."_s;
        QTest::newRow("16 verifying") << up.with(phase(VpnPhase::verifying)) << u"Checking protection"_s << checking;
        // The phase is connected, but a verification 30 seconds old no longer counts, so the title
        // drops back from protected to checking.
        QTest::newRow("16 connected, verification lapsed")
            << up.with([&](VpnModelState &s) { s.verifiedAt = up.now.addSecs(-30); }) << u"Checking protection"_s
            << checking;
        // The same fallback for telemetry: a last sample four seconds old is already too old to
        // claim protection.
        QTest::newRow("16 connected, telemetry stale")
            << up.with([&](VpnModelState &s) { s.lastSampleAt = up.now.addSecs(-4); }) << u"Checking protection"_s
            << checking;

        // The tunnel is up but could not be verified, so both a new check and a disconnect are
        // offered.
        QTest::newRow("17 blocked with the tunnel up")
            << up.with(phase(VpnPhase::blocked)) << u"Protection unverified"_s
            << u"Check the connection again or disconnect."_s;
        // No tunnel here, but split protection is still in force, and that is enough for the same
        // text as with a tunnel.
        QTest::newRow("17 blocked, split protection holds") << idle.with([](VpnModelState &s) {
            s.phase = VpnPhase::blocked;
            s.splitProtection = true;
        }) << u"Protection unverified"_s << u"Check the connection again or disconnect."_s;
        // Neither a tunnel nor a protection is in place, so there is nothing to disconnect and the
        // text suggests a new attempt.
        QTest::newRow("18 blocked, nothing engaged")
            << idle.with(phase(VpnPhase::blocked)) << u"Connection needs attention"_s << u"Try connecting again."_s;

        // Without a device id the sentence explains the automatic registration and names no
        // location, even though a default one exists.
        QTest::newRow("19 disconnected, unregistered device")
            << idle.with([](VpnModelState &s) { s.deviceId.reset(); }) << u"Disconnected"_s
            << u"Choose a location and select Connect. Kavri VPN registers this device automatically."_s;
        QTest::newRow("20 disconnected") << idle << u"Disconnected"_s
                                         << u"Connect to Singapore to start using the VPN."_s;
        QTest::newRow("20 disconnected, chosen location")
            << idle.with([](VpnModelState &s) { s.region = u"eu-central-1"_s; }) << u"Disconnected"_s
            << u"Connect to Frankfurt to start using the VPN."_s;
    }

    void status()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // The time is passed in from the fixture and not read from the system clock, so the rows
        // about expiry and age give the same result on each run.
        const ConnectionStatus status = ConnectionStatus::of(fixture.state, fixture.nowMs());
        QCOMPARE(status.title, title);
        QCOMPARE(status.message, message);
    }
};

QTEST_GUILESS_MAIN(ConnectionStatusTest)
#include "connection_status_test.moc"
