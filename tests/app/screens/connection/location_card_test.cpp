/*
 * Checks what LocationCard::of derives from a model state and a time: a list of locations or just
 * the current one's name, and beside it a line of text that may be copyable. The tables start from
 * two ScreenState fixtures, one signed in and idle, one with a protected tunnel, and a row changes
 * through with() just the fields it is about. The test methods then build the card from the
 * fixture's state and the fixture's own clock, so the real time plays no part. The results are
 * plain values, so no window is needed.
 */
#include "screen_state.h"
#include "screens/connection/location_card.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::LocationCard;
using kavri::VpnGateway;
using kavri::VpnModelState;
using kavri::test::ScreenState;

class LocationCardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listOrName_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<bool>("showList");
        QTest::addColumn<int>("chosenIndex");
        QTest::addColumn<QString>("currentName");

        // Both fixtures are const and shared by the rows: with() returns a changed ScreenState, so
        // one row's change cannot reach the next.
        const ScreenState idle = ScreenState::signedIn();
        const ScreenState up = ScreenState::protectedTunnel();
        // Replaces the fixture's several gateways, so that there is nothing left to choose
        // between.
        const auto oneGateway = [](VpnModelState &s) { s.gateways = kavri::defaultGateways(); };

        QTest::newRow("idle: the list on the default location") << idle << true << 0 << QString();
        // The index counts from 0 in the order of the gateways: ap-southeast-1 is 0 and
        // eu-central-1 is 1.
        QTest::newRow("idle: the list on the chosen location")
            << idle.with([](VpnModelState &s) { s.region = u"eu-central-1"_s; }) << true << 1 << QString();
        // The list stays open with nothing selected: -1 stands for a region that matches no entry,
        // so it must not be used as an index unchecked.
        QTest::newRow("a location no gateway has: the hint")
            << idle.with([](VpnModelState &s) { s.region = u"sa-east-1"_s; }) << true << -1 << QString();
        QTest::newRow("one gateway: its name") << idle.with(oneGateway) << false << -1 << u"Singapore"_s;
        QTest::newRow("busy") << idle.with([](VpnModelState &s) { s.busy = true; }) << false << -1 << u"Singapore"_s;
        QTest::newRow("kill switch on") << idle.with([](VpnModelState &s) { s.killSwitch = true; }) << false << -1
                                        << u"Singapore"_s;
        // killSwitch is an optional with three states. Only a known "on" takes the list away; an
        // empty value leaves it, as the row above shows for the opposite case.
        QTest::newRow("kill switch unknown: choosing allowed")
            << idle.with([](VpnModelState &s) { s.killSwitch.reset(); }) << true << 0 << QString();
        QTest::newRow("tunnel up without live switching") << up << false << -1 << u"Singapore"_s;
        QTest::newRow("tunnel up with live switching")
            << up.with([](VpnModelState &s) { s.switchSupported = true; }) << true << 0 << QString();
        // Live switching opens the list for a running tunnel, but busy still closes it, just as it
        // does when idle.
        QTest::newRow("live switching, but an action runs") << up.with([](VpnModelState &s) {
            s.switchSupported = true;
            s.busy = true;
        }) << false << -1 << u"Singapore"_s;
        // The name of a stopped gateway carries the same "(unavailable)" suffix here as it does in
        // the list.
        QTest::newRow("current location stopped") << up.with([](VpnModelState &s) { s.region = u"ap-northeast-1"_s; })
                                                  << false << -1 << u"Tokyo (unavailable)"_s;
        // No gateway supplies a name for this region, so the raw id is shown rather than an empty
        // text.
        QTest::newRow("current location unknown: its id")
            << up.with([](VpnModelState &s) { s.region = u"sa-east-1"_s; }) << false << -1 << u"sa-east-1"_s;
    }

    void listOrName()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(bool, showList);
        QFETCH(int, chosenIndex);
        QFETCH(QString, currentName);
        const LocationCard card = LocationCard::of(fixture.state, fixture.nowMs());
        QCOMPARE(card.showList, showList);
        QCOMPARE(card.chosenIndex, chosenIndex);
        QCOMPARE(card.currentName, currentName);
        // Entries are filled exactly when the list is shown; a card that shows a name carries
        // none.
        QCOMPARE(card.entries.isEmpty(), !showList);
    }

    void entriesMarkStoppedGateways()
    {
        // The added gateway has false in its third field, yet the expected entry below is
        // selectable and has its plain name, because "on_demand" is given with it. Tokyo is the
        // one entry that cannot be picked.
        const ScreenState fixture = ScreenState::signedIn().with([](VpnModelState &s) {
            s.gateways.append(VpnGateway{u"us-east-1"_s, u"Virginia"_s, false, u"on_demand"_s});
        });
        const QList<LocationCard::Entry> expected{
            {u"ap-southeast-1"_s, u"Singapore"_s, true},
            {u"eu-central-1"_s, u"Frankfurt"_s, true},
            {u"ap-northeast-1"_s, u"Tokyo (unavailable)"_s, false},
            {u"us-east-1"_s, u"Virginia"_s, true},
        };
        const LocationCard card = LocationCard::of(fixture.state, fixture.nowMs());
        QCOMPARE(card.entries, expected);
        // entryList() gives the same entries as variant maps in the same order, so index 2 is
        // Tokyo. The keys "text" and "selectable" are part of what the test holds fixed.
        const QVariantMap tokyo = card.entryList().at(2).toMap();
        QCOMPARE(tokyo.value(u"text"_s).toString(), u"Tokyo (unavailable)"_s);
        QCOMPARE(tokyo.value(u"selectable"_s).toBool(), false);
    }

    void line_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("copyable");

        const ScreenState idle = ScreenState::signedIn();
        const ScreenState up = ScreenState::protectedTunnel();
        const auto oneGateway = [](VpnModelState &s) { s.gateways = kavri::defaultGateways(); };

        QTest::newRow("protected: the exit address without its port")
            << up << u"Verified IPv4 exit \u00b7 203.0.113.7"_s << true;
        // An address that has no port to cut off must come through whole.
        QTest::newRow("protected, endpoint without a port")
            << up.with([](VpnModelState &s) { (*s.connection)[u"endpoint"_s] = u"198.51.100.4"_s; })
            << u"Verified IPv4 exit \u00b7 198.51.100.4"_s << true;
        // Having one gateway suppresses the hints about changing location, as two rows below show,
        // but not the verified exit.
        QTest::newRow("protected with one gateway")
            << up.with(oneGateway) << u"Verified IPv4 exit \u00b7 203.0.113.7"_s << true;
        // Verification alone is not enough: without an endpoint there is no address to show, so
        // the line falls back to the hint and stops being copyable.
        QTest::newRow("protected, no endpoint")
            << up.with([](VpnModelState &s) { s.connection->remove(u"endpoint"_s); })
            << u"Disconnect to change location."_s << false;
        // The endpoint is still in the connection here, but it is not presented as an exit until
        // verifiedAt is set.
        QTest::newRow("not verified yet")
            << up.with([](VpnModelState &s) { s.verifiedAt = {}; }) << u"Disconnect to change location."_s << false;
        // With a single gateway there is no other location to change to, so the advice to
        // disconnect would be pointless and the line is empty.
        QTest::newRow("one gateway, tunnel up")
            << up.with(oneGateway).with([](VpnModelState &s) { s.verifiedAt = {}; }) << QString() << false;
        QTest::newRow("kill switch on") << idle.with([](VpnModelState &s) { s.killSwitch = true; })
                                        << u"Turn off the kill switch to change location."_s << false;
        QTest::newRow("one gateway, kill switch on")
            << idle.with(oneGateway).with([](VpnModelState &s) { s.killSwitch = true; }) << QString() << false;
        QTest::newRow("idle") << idle << QString() << false;
    }

    void line()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(QString, line);
        QFETCH(bool, copyable);
        const LocationCard card = LocationCard::of(fixture.state, fixture.nowMs());
        QCOMPARE(card.line, line);
        QCOMPARE(card.lineCopyable, copyable);
    }
};

// The class with Q_OBJECT is declared in this source file, not in a header, so the generated moc
// file has to be included after it.
QTEST_GUILESS_MAIN(LocationCardTest)
#include "location_card_test.moc"
