/*
 * Loads the connection page on a model harness without the surrounding shell and checks what it
 * shows and what its controls do. Some tests drive the harness through a whole connect, a leak
 * check or a disconnect; the others write a prepared ScreenState into the model and notify the
 * page. Texts, enabled states and visibility are then read from items found by name. Harness time
 * is moved on by the test itself, which lets it look at the page halfway through a running check.
 */
#include "find_named.h"
#include "model_harness.h"
#include "page_host.h"
#include "screen_state.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::ModelHarness;
using kavri::test::PageHost;
using kavri::test::ScreenState;

namespace {

// Replaces the whole model state and then notifies, in that order, since the page reads the model
// when it is told of a change. A page built beforehand therefore goes through a live update, not
// just its first load.
void show(ModelHarness &h, const ScreenState &fixture)
{
    VpnModelTestAccess::state(*h.model) = fixture.state;
    h.model->notifyListeners();
}

} // namespace

class ConnectionPageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titleFollowsAWholeConnect()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        PageHost host(PageHost::Page::Connection, *h.model);
        QCOMPARE(host.text("statusTitle"), u"Disconnected"_s);
        QCOMPARE(host.text("mainButton"), u"Connect"_s);

        QStringList titles;
        // Runs on each change signal, and many of them leave the title alone, so a title is added
        // only when it differs from the last one. The list starts empty, so Disconnected gets in
        // through a signal sent while the page still shows it.
        QObject::connect(h.model.get(), &VpnModel::changed, [&] {
            const QString title = host.text("statusTitle");
            if (titles.isEmpty() || titles.last() != title)
                titles.append(title);
        });
        h.connectAndVerify();
        const QStringList expected{u"Disconnected"_s, u"Preparing your connection"_s, u"Connecting"_s,
                                   u"Checking protection"_s, u"You\u2019re protected"_s};
        // Joined into one string, so a failure prints both sequences in full and not just the
        // first differing entry.
        QCOMPARE(titles.join(u" | "_s), expected.join(u" | "_s));
        QCOMPARE(host.text("statusMessage"), u"Your VPN connection to Singapore is verified."_s);
        QCOMPARE(host.text("mainButton"), u"Disconnect"_s);
        // The main button already disconnects in this state, so there is no second Disconnect
        // beside it.
        QVERIFY(!host.shown("secondDisconnect"));

        // Title and sentence are announced together, as a status.
        QAccessibleInterface *status = QAccessible::queryAccessibleInterface(host.item("statusRegion"));
        QCOMPARE(status->role(), QAccessible::StatusBar);
        QCOMPARE(status->text(QAccessible::Name),
                 u"You\u2019re protected. Your VPN connection to Singapore is verified."_s);
    }

    void leakCheckShowsRowByRowWhatWasSeen()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        PageHost host(PageHost::Page::Connection, *h.model);
        // The leak check is offered only once there is a connection to check; the button appears
        // after connectAndVerify.
        QVERIFY(!host.shown("checkLeaks"));
        h.connectAndVerify();
        QCOMPARE(host.text("checkLeaks"), u"Check for leaks"_s);
        const QString gateway = h.model->connection()->value(u"endpoint"_s).toString().section(u':', 0, 0);
        h.tunnel->killSwitch = true;
        h.tunnel->dnsProbe = DnsProbe{u"k1.leak.example"_s, {u"192.0.2.1"_s}};
        // Holds the DNS answer back for two seconds of harness time, so the page can be inspected
        // while the check is still under way.
        h.tunnel->delays.insert(u"ProbeDns"_s, std::chrono::seconds(2));

        // Emits the clicked signal on the item itself, so no window position or mouse event is
        // involved.
        QMetaObject::invokeMethod(host.item("checkLeaks"), "clicked");
        h.settle();
        QCOMPARE(host.text("checkLeaks"), u"Checking for leaks\u2026"_s);
        // Disabled for as long as the check runs, so a second one cannot be started from here.
        QVERIFY(!host.item("checkLeaks")->isEnabled());
        // Searches the page again on each call, because rows are added as results arrive and
        // disappear on disconnect. The accessible name holds the label, the verdict and the
        // explanation in one text.
        const auto rowTexts = [&host] {
            QStringList texts;
            for (QQuickItem *row : kavri::test::findAllShown(host.page(), u"leakRow"_s))
                texts << QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name);
            return texts;
        };
        // The first two results are in while DNS is still pending. The kill switch row is missing
        // too, as it comes after DNS.
        QCOMPARE(rowTexts(),
                 (QStringList{u"IPv4 exit: Passed. Left through the gateway as "_s + gateway,
                              u"IPv6: Passed. Blocked: no IPv6 connection could be made"_s}));

        // Exactly the delay set above, so the DNS answer arrives and the remaining two rows
        // follow.
        h.pass(std::chrono::seconds(2));
        QCOMPARE(rowTexts(),
                 (QStringList{u"IPv4 exit: Passed. Left through the gateway as "_s + gateway,
                              u"IPv6: Passed. Blocked: no IPv6 connection could be made"_s,
                              u"DNS: Failed. Resolved by 192.0.2.1, not through the gateway ("_s + gateway + u")"_s,
                              u"Kill switch: Passed. On"_s}));
        QCOMPARE(host.text("checkLeaks"), u"Check for leaks"_s);
        QVERIFY(host.item("checkLeaks")->isEnabled());

        // Disconnected, neither the button nor the rows of the old tunnel stay.
        h.model->disconnect();
        // Disconnecting takes several steps, so the page is looked at only when the model is no
        // longer busy.
        h.runUntil([&h] { return !h.model->busy(); }, "disconnect");
        QVERIFY(!host.shown("checkLeaks"));
        QVERIFY(rowTexts().isEmpty());
    }

    void buttons_data()
    {
        QTest::addColumn<ScreenState>("fixture");
        QTest::addColumn<QString>("main");
        QTest::addColumn<bool>("mainEnabled");
        QTest::addColumn<bool>("secondDisconnect");
        // The tunnel stays up and only the phase changes. The main button then offers a new check,
        // so leaving the tunnel needs the second button.
        const ScreenState blocked =
            ScreenState::protectedTunnel().with([](VpnModelState &s) { s.phase = VpnPhase::blocked; });
        QTest::newRow("tunnel up, blocked") << blocked << u"Check protection"_s << true << true;
        // A running check disables the main button, but the second Disconnect stays so the user
        // can still get out.
        QTest::newRow("verifying again") << blocked.with([](VpnModelState &s) { s.verifying = true; })
                                         << u"Check protection"_s << false << true;
        QTest::newRow("removed, kill switch off")
            << ScreenState::signedIn().withDevice(u"revoked"_s) << u"Register and connect"_s << true << false;
        // With the allowance used up there is nothing to check again, so the main button itself
        // disconnects and the second one goes away.
        QTest::newRow("access ended, tunnel up")
            << ScreenState::protectedTunnel().withDevice(u"exhausted"_s) << u"Disconnect"_s << true << false;
    }

    void buttons()
    {
        QFETCH(ScreenState, fixture);
        QFETCH(QString, main);
        QFETCH(bool, mainEnabled);
        QFETCH(bool, secondDisconnect);
        ModelHarness h;
        // The page is created on the untouched model first and gets the fixture afterwards, as an
        // update.
        PageHost host(PageHost::Page::Connection, *h.model);
        show(h, fixture);
        QCOMPARE(host.text("mainButton"), main);
        QCOMPARE(host.item("mainButton")->isEnabled(), mainEnabled);
        QCOMPARE(host.shown("secondDisconnect"), secondDisconnect);
    }

    void openSettingsGoesToTheShell()
    {
        ModelHarness h;
        PageHost host(PageHost::Page::Connection, *h.model);
        show(h, ScreenState::signedIn().with([](VpnModelState &s) { s.killSwitch = true; }));
        QCOMPARE(host.text("statusTitle"), u"Internet blocked"_s);
        QCOMPARE(host.text("mainButton"), u"Open Settings"_s);
        // The signal is named as a string and looked up at run time, since it is reached through
        // the page's general item type.
        QSignalSpy opened(host.page(), SIGNAL(openSettings()));
        QMetaObject::invokeMethod(host.item("mainButton"), "clicked");
        QCOMPARE(opened.count(), 1);
        // The same button starts a connection in other states, so this makes sure that the click
        // only asked for the settings.
        QVERIFY(!h.model->busy());
    }

    void choosingALocation()
    {
        ModelHarness h;
        PageHost host(PageHost::Page::Connection, *h.model);
        show(h, ScreenState::signedIn());
        QQuickItem *list = host.item("locationList");
        QVERIFY(list->isVisible());
        // No region has been chosen yet, so the list displays the default location.
        QCOMPARE(list->property("displayText").toString(), u"Singapore"_s);
        QCOMPARE(list->property("count").toInt(), 3);
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name), u"VPN location"_s);

        QMetaObject::invokeMethod(list, "activated", Q_ARG(int, 2)); // Tokyo, stopped
        // Picking the stopped location changes nothing: the choice stays unset and is not replaced
        // by another region.
        QCOMPARE(h.model->region(), std::nullopt);
        QMetaObject::invokeMethod(list, "activated", Q_ARG(int, 1));
        QCOMPARE(h.model->region(), std::optional(u"eu-central-1"_s));
        QCOMPARE(list->property("displayText").toString(), u"Frankfurt"_s);
        QCOMPARE(host.text("statusMessage"), u"Connect to Frankfurt to start using the VPN."_s);
    }

    void twoColumnsFrom670_data()
    {
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<bool>("twoColumns");
        QTest::newRow("669") << 669 << false;
        QTest::newRow("670") << 670 << true;
    }

    void twoColumnsFrom670()
    {
        QFETCH(int, contentWidth);
        QFETCH(bool, twoColumns);
        ModelHarness h;
        // The window is 56 pixels wider than the content, so a content width of 670 needs a window
        // of 726. The page width is compared first, which shows a changed margin as such and not
        // as a wrong column count.
        PageHost host(PageHost::Page::Connection, *h.model, QSize(contentWidth + 56, 900));
        show(h, ScreenState::protectedTunnel());
        QCOMPARE(host.page()->width(), double(contentWidth));
        QCOMPARE(host.page()->property("twoColumns").toBool(), twoColumns);
    }
};

QTEST_MAIN(ConnectionPageTest)
#include "connection_page_test.moc"
