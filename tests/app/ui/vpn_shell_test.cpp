/*
 * Drives the shell through a fixture that records the calls made to the window's host and stands
 * in for the tunnel and account services. The tests cover page selection, tray messages and, for
 * the larger part, leaving the app from the tray. An exit request quits at once, is refused while
 * the model is busy, disconnects first, or waits for an answer when the kill switch is on. The
 * fixture has to be started before the model exists; after that a test either changes the model's
 * state directly or lets it work against the fake services, then looks at the recorded host calls.
 */
#include "shell_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;
using kavri::test::ShellFixture;

class VpnShellTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startCreatesAndStartsTheModelAndTheTray()
    {
        ShellFixture fixture;
        // Before the start there is no model, yet facts() must already answer, and it reports
        // loading.
        QVERIFY(!fixture.shell->model());
        QVERIFY(fixture.shell->facts().loading);
        fixture.start();
        QVERIFY(fixture.shell->model());
        QVERIFY(fixture.hostCalls.contains(u"update"_s));
        QVERIFY(!fixture.shell->facts().signedIn);
    }

    void hiddenPageComesBackAfterSigningIn()
    {
        ShellFixture fixture;
        fixture.start();
        fixture.shell->select(Page::Usage);
        // The selection is remembered but not shown while nobody is signed in. Once an account
        // appears, the same selection shows without a second select().
        QCOMPARE(fixture.shell->shownPage(), Page::Connection);
        fixture.change([](VpnModelState &state) { state.account = QJsonObject{{u"id"_s, u"a"_s}}; });
        QCOMPARE(fixture.shell->shownPage(), Page::Usage);
    }

    void signOutReturnsToTheConnectionPage()
    {
        ShellFixture fixture;
        fixture.harness.serveSignedInUser();
        // Both answers are in place before signOut() runs, so the wait below can end with the
        // model idle again.
        fixture.harness.account->answer(u"/v1/auth/logout"_s, {});
        fixture.harness.account->answer(u"Clear"_s, {});
        fixture.start();
        QVERIFY(fixture.shell->facts().hasAccount);
        fixture.shell->select(Page::Account);
        fixture.shell->signOut();
        fixture.harness.runUntil([&fixture] { return !fixture.model().busy(); }, "sign-out");
        QVERIFY(!fixture.shell->facts().hasAccount);
        QCOMPARE(fixture.shell->currentPage(), Page::Connection);
    }

    void trayOpensPages()
    {
        ShellFixture fixture;
        fixture.start();
        fixture.harness.settle();
        const auto open = [&fixture](const ChannelValue &argument) {
            // Sends the call the way the host does, encoded on the tray's channel, so decoding is
            // tested along with the page choice.
            fixture.messenger.host().send(WindowsTray::channelName, encodeMethodCall({u"open"_s, argument}));
            fixture.harness.settle();
        };
        open(ChannelValue(true));
        QCOMPARE(fixture.shell->currentPage(), Page::Settings);
        // Only the boolean true opened Settings. The text "true" has another type and leads to the
        // Connection page.
        open(ChannelValue(u"true"_s));
        QCOMPARE(fixture.shell->currentPage(), Page::Connection);
    }

    void accountPanelButton()
    {
        ShellFixture fixture;
        fixture.start();
        fixture.change([](VpnModelState &state) {
            state.killSwitch = true;
            state.tunnelUp = false;
        });
        VpnModelTestAccess::accountClient(fixture.model()).setToken(u"saved"_s); // a session whose account did not load
        // The token was set on the account client behind the model's back, so the listeners are
        // told by hand to make the shell look again.
        fixture.model().notifyListeners();
        QCOMPARE(pageContent(fixture.shell->facts(), fixture.shell->shownPage()), Content::AccountPanel);
        fixture.shell->panelAction();
        QCOMPARE(fixture.shell->currentPage(), Page::Settings);
    }

    void exitWithNothingEngagedQuitsAtOnce()
    {
        ShellFixture fixture;
        // The kill switch alone doesn't call for a question: with no tunnel up or wanted, the exit
        // goes straight to quit.
        fixture.harness.tunnel->killSwitch = true;
        fixture.start();
        QSignalSpy confirmations(fixture.shell.get(), &VpnShell::exitConfirmationRequested);
        fixture.shell->exitFromTray();
        fixture.harness.settle();
        QCOMPARE(confirmations.size(), 0);
        QCOMPARE(fixture.hostCalls.count(u"quit"_s), 1);
    }

    void exitWhileBusyIsRefusedForFourSeconds()
    {
        ShellFixture fixture;
        fixture.start();
        fixture.change([](VpnModelState &state) { state.busy = true; });
        fixture.shell->exitFromTray();
        fixture.harness.settle();
        QCOMPARE(fixture.app.messages()->text(), u"Wait for Kavri VPN to finish, then exit."_s);
        QCOMPARE(fixture.hostCalls.count(u"quit"_s), 0);
        // The message runs on the harness clock, so four seconds pass here without waiting, and
        // the text must then be empty.
        fixture.harness.clock.advance(4s);
        QCOMPARE(fixture.app.messages()->text(), QString());
    }

    void exitWithTheTunnelUpDisconnectsThenQuits()
    {
        ShellFixture fixture;
        fixture.harness.serveSignedInUser();
        fixture.start();
        fixture.model().connect();
        fixture.harness.runUntil([&fixture] { return !fixture.model().busy(); }, "connect");
        // Makes sure there is something to disconnect; otherwise the exit would quit at once and
        // the checks below would prove nothing.
        QVERIFY(fixture.model().canDisconnect());

        fixture.shell->exitFromTray();
        // The quit reaches the host only after the disconnect, so waiting for it covers both
        // steps.
        fixture.harness.runUntil([&fixture] { return fixture.hostCalls.contains(u"quit"_s); }, "quit");
        QVERIFY(fixture.harness.tunnel->commands.contains(u"Disconnect"_s));
        QVERIFY(!fixture.model().canDisconnect());
    }

    void exitWithTheKillSwitchOnAsksFirst()
    {
        ShellFixture fixture;
        fixture.harness.tunnel->killSwitch = true;
        fixture.harness.pumping = false;
        fixture.start();
        fixture.change([](VpnModelState &state) {
            state.tunnelUp = true;
            state.tunnelWanted = true;
        });
        QSignalSpy confirmations(fixture.shell.get(), &VpnShell::exitConfirmationRequested);

        fixture.shell->exitFromTray();
        // The count must stay at one, since an exit that is already waiting for its answer doesn't
        // ask again.
        fixture.shell->exitFromTray(); // a second request while the dialog is open
        QCOMPARE(confirmations.size(), 1);
        QVERIFY(fixture.shell->exiting());

        // A "no" ends this exit and leaves the tunnel as it is. The next request starts afresh and
        // asks again, which brings the count to two.
        fixture.shell->answerExit(false);
        fixture.harness.pass(2s);
        QVERIFY(!fixture.shell->exiting());
        QVERIFY(fixture.model().canDisconnect());
        QCOMPARE(fixture.hostCalls.count(u"quit"_s), 0);

        fixture.shell->exitFromTray();
        QCOMPARE(confirmations.size(), 2);
        fixture.shell->answerExit(true);
        fixture.harness.runUntil([&fixture] { return fixture.hostCalls.contains(u"quit"_s); }, "quit");
        QVERIFY(fixture.harness.tunnel->commands.contains(u"Disconnect"_s));
        // Leaving takes the tunnel down but must not touch the kill switch: no command for it is
        // sent and the model still reports it as on.
        QVERIFY(!fixture.harness.tunnel->commands.contains(u"SetKillSwitch"_s));
        QCOMPARE(fixture.model().killSwitch(), std::optional<bool>(true));
    }

    void exitAnswerAfterTheModelTurnedBusyStops()
    {
        ShellFixture fixture;
        fixture.harness.tunnel->killSwitch = true;
        fixture.start();
        fixture.change([](VpnModelState &state) { state.tunnelWanted = true; });
        fixture.shell->exitFromTray();
        // The model changes between the question and the answer. The "yes" is therefore held
        // against the state at that moment, and a busy model stops the exit without a disconnect
        // or a quit.
        fixture.change([](VpnModelState &state) { state.busy = true; });
        fixture.shell->answerExit(true);
        fixture.harness.settle();
        QCOMPARE(fixture.hostCalls.count(u"quit"_s), 0);
        QVERIFY(!fixture.harness.tunnel->commands.contains(u"Disconnect"_s));
    }

    void failedDisconnectKeepsTheAppOnTheConnectionPage()
    {
        ShellFixture fixture;
        fixture.harness.serveSignedInUser();
        fixture.start();
        fixture.model().connect();
        fixture.harness.runUntil([&fixture] { return !fixture.model().busy(); }, "connect");
        // Failures are keyed by command name, so connecting has worked and just the later
        // Disconnect fails with this text.
        fixture.harness.tunnel->failures[u"Disconnect"_s] = u"The tunnel could not be stopped."_s;
        // Starts away from the Connection page, so that the shell's move there after the failure
        // can be seen.
        fixture.shell->select(Page::Settings);

        fixture.shell->exitFromTray();
        fixture.harness.runUntil([&fixture] { return !fixture.model().busy(); }, "disconnect");
        fixture.harness.settle();
        QCOMPARE(fixture.hostCalls.count(u"quit"_s), 0);
        QCOMPARE(fixture.shell->currentPage(), Page::Connection);
        QVERIFY(!fixture.model().message().isEmpty());
    }

    void disposeEndsAWaitingExit()
    {
        ShellFixture fixture;
        fixture.harness.tunnel->killSwitch = true;
        fixture.start();
        // Wanting a tunnel is enough, together with the kill switch, to make the exit wait for an
        // answer.
        fixture.change([](VpnModelState &state) { state.tunnelWanted = true; });
        fixture.shell->exitFromTray();
        QVERIFY(fixture.shell->exiting());
        fixture.shell.reset(); // the window closes with the dialog open
        // Lets leftover work run after the shell is gone, so that a late quit would still be
        // counted below.
        fixture.harness.settle();
        QCOMPARE(fixture.hostCalls.count(u"quit"_s), 0);
    }
};

QTEST_MAIN(VpnShellTest)
#include "vpn_shell_test.moc"
