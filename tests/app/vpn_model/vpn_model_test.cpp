/*
 * Drives a VpnModel on a virtual clock, with the account service, storage helper and tunnel
 * scripted through ModelHarness. A test usually scripts answers, delays or failures, starts the
 * model, calls an action, lets virtual time run until it settles, then checks the model's state
 * and the recorded calls. Where reaching a situation through real calls would be long, the state
 * is written directly. Order matters: answers have to be scripted before the call that reads them,
 * and records that start-up has already filled are cleared before counting.
 */
#include "await.h"
#include "core/errors.h"
#include "model_harness.h"

#include <QJsonArray>
#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Gives an action work that fails. The exception is held in the returned task and comes out where
// the task is awaited, which is the path a real failed request takes.
QCoro::Task<> failWith(std::exception_ptr error)
{
    std::rethrow_exception(error);
    // Never reached, but its presence makes the function a coroutine. Without it the rethrow would
    // leave the call itself, before any task existed to carry the error.
    co_return;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The class has no fields: a test builds its own harness or clock, so
// nothing carries over from one test to the next.
class VpnModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- action ----
    void secondActionIsDropped()
    {
        ModelHarness h;
        // The five-second delay holds the first action in flight, so the second call is certain to
        // find the model busy.
        h.account->delays[u"/v1/auth/otp/request"_s] = 5s;
        h.model->sendCode(u"a@example.test"_s);
        h.settle();
        QVERIFY(h.model->busy());
        // A marker put straight into the state. An action that started would touch the message or
        // notify, so an unchanged marker and an unchanged notification count show that the second
        // call was dropped without a trace.
        h.state().message = u"kept"_s;
        const int before = h.notifications;
        h.model->sendCode(u"b@example.test"_s);
        QCOMPARE(h.notifications, before);
        QCOMPARE(h.model->message(), u"kept"_s);
        QCOMPARE(h.account->count(u"/v1/auth/otp/request"_s), 1);
    }

    // A failed action must not leave a passing phase on show. Connecting or verifying settles by
    // whether the tunnel is up: down gives disconnected, up gives blocked. Reconnecting is left as
    // it is, even with the tunnel down.
    void failedActionSettlesThePhase_data()
    {
        QTest::addColumn<VpnPhase>("phase");
        QTest::addColumn<bool>("tunnelUp");
        QTest::addColumn<VpnPhase>("after");
        QTest::newRow("connecting, tunnel down") << VpnPhase::connecting << false << VpnPhase::disconnected;
        QTest::newRow("verifying, tunnel up") << VpnPhase::verifying << true << VpnPhase::blocked;
        QTest::newRow("reconnecting stays") << VpnPhase::reconnecting << false << VpnPhase::reconnecting;
    }
    void failedActionSettlesThePhase()
    {
        QFETCH(VpnPhase, phase);
        QFETCH(bool, tunnelUp);
        QFETCH(VpnPhase, after);
        ModelHarness h;
        h.state().phase = phase;
        h.state().tunnelUp = tunnelUp;
        // The account is written in by hand with nobody signed in, so that the test can see the
        // failed action remove it.
        h.state().account = QJsonObject{{u"id"_s, u"x"_s}};
        // The work fails with a TimeoutError built from an internal word, "head". The message
        // expected below is the general text on slow connections, so that word must not reach the
        // user.
        VpnModelTestAccess::action(*h.model, [] { return failWith(std::make_exception_ptr(TimeoutError(u"head"_s))); });
        h.settle();
        QCOMPARE(h.model->phase(), after);
        QVERIFY(!h.model->busy());
        QVERIFY(!h.model->account()); // signed out: no account is kept
        QCOMPARE(h.model->message(),
                 u"The connection is taking too long. Check your internet connection and try again."_s);
    }

    void actionDisposedDuringItsWorkLowersBusy()
    {
        ModelHarness h;
        // The work disposes the model and then suspends, so the rest of the action runs on a model
        // that is already disposed. The task is kept to check that it still finishes.
        auto work = VpnModelTestAccess::action(*h.model, [&h]() -> QCoro::Task<> {
            h.model->dispose();
            co_await h.clock.sleep(1s);
        });
        h.settle();
        // Disposal alone does not lower busy. It falls only when the work has resumed and ended,
        // one virtual second later.
        QVERIFY(h.model->busy());
        h.pass(1s);
        QVERIFY(work.isReady());
        QVERIFY(!h.model->busy());
    }

    void sessionEndInTheMiddleOfAnAction()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        QVERIFY(h.model->account());
        // A 401 while a session exists means that the session is over, whichever request receives
        // it. Here it is a code request, which has nothing to do with the account on show.
        h.account->fail(u"/v1/auth/otp/request"_s, u"Session ended."_s, 401);
        h.model->sendCode(u"x@example.test"_s);
        h.runUntil([&] { return !h.model->busy(); }, "action");
        QVERIFY(!h.model->signedIn());
        QVERIFY(!h.model->account());
        QVERIFY(h.tunnel->commands.contains(u"EndSession"_s)); // no tunnel ever reported: ended anyway
        QCOMPARE(h.account->actions.last(), u"Clear"_s);
        QCOMPARE(h.model->message(), u"Your sign-in ended. Sign in again to use Kavri VPN."_s);
        QCOMPARE(h.model->phase(), VpnPhase::disconnected);
        QVERIFY(!h.model->endingSession());
    }

    void unauthorisedWithoutSessionIsOnlyAMessage()
    {
        ModelHarness h;
        // The same 401 status as in the test above, but with no session to end. It is then an
        // ordinary refusal: the service's own text is shown and the tunnel is not told to end
        // anything.
        h.account->fail(u"/v1/auth/otp/verify"_s, u"That code is not right."_s, 401);
        h.model->signIn(u"000000"_s);
        h.runUntil([&] { return !h.model->busy(); }, "sign-in");
        QCOMPARE(h.model->message(), u"That code is not right."_s);
        QVERIFY(!h.tunnel->commands.contains(u"EndSession"_s));
    }

    // ---- start-up ----
    void startWithSavedSession()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        QVERIFY(!h.model->loading());
        QCOMPARE(h.model->account()->value(u"id"_s).toString(), u"account-1"_s);
        QCOMPARE(h.model->deviceId(), std::optional(u"device-1"_s));
        QCOMPARE(h.model->publicKey(), std::optional(u"key-1"_s));
        QCOMPARE(h.model->region(), std::optional(u"ap-southeast-1"_s));
        QVERIFY(h.model->switchSupported());
        QCOMPARE(h.model->gateways().size(), 2);
        QCOMPARE(h.model->killSwitch(), std::optional(false));
        QCOMPARE(h.model->splitProtection(), std::optional(false));
        // Only the first three commands are compared: they must be the state reads, in this order,
        // before whatever else start-up sends to the tunnel.
        QCOMPARE(h.tunnel->commands.mid(0, 3),
                 (QStringList{u"KillSwitchStatus"_s, u"SplitStatus"_s, u"AppRoutingStatus"_s}));
        QCOMPARE(h.clock.activeTimers(), 3); // upkeep, freshness and the test's pump
        QVERIFY(h.model->message().isEmpty());
    }

    // The tunnel service and the storage helper's runs are different programs: start-up asks all at once.
    void startReadsTheTunnelAndTheSessionAtOnce()
    {
        ModelHarness h;
        h.tunnel->delays[u"KillSwitchStatus"_s] = 5s;
        h.account->delays[u"Load"_s] = 5s;
        // Start is called on the model itself, so the test can look in while the two five-second
        // reads are still running.
        h.model->start();
        h.pass(1s);
        QVERIFY(h.model->loading());
        // One second in, neither delayed read has answered, yet both lists are complete. So no
        // read waits for the one before it, nor the storage helper for the tunnel.
        QCOMPARE(h.tunnel->commands, (QStringList{u"KillSwitchStatus"_s, u"SplitStatus"_s, u"AppRoutingStatus"_s}));
        QCOMPARE(h.account->actions, (QStringList{u"Load"_s, u"LoadBypass"_s, u"LoadApplications"_s}));
        // Six seconds have now passed, enough for two five-second reads side by side. One after
        // the other they would need ten, and the model would still be loading.
        h.pass(5s);
        QVERIFY(!h.model->loading());
        QCOMPARE(h.model->killSwitch(), std::optional(false));

        // With a saved session there is one wait that must stay: requests to the service are held
        // until the kill switch state is known, because start-up makes none of them behind an
        // active kill switch with no tunnel.
        ModelHarness saved;
        saved.serveSignedInUser();
        saved.tunnel->delays[u"KillSwitchStatus"_s] = 5s;
        saved.model->start();
        saved.pass(1s);
        QVERIFY(saved.model->loading());
        QVERIFY(saved.account->requests.isEmpty()); // the account waits for the kill switch
        saved.pass(5s);
        QVERIFY(!saved.model->loading());
        QVERIFY(saved.model->account());
    }

    void startUpIsDisposedMidLoad()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.account->delays[u"/v1/devices"_s] = 5s;
        h.model->start();
        h.pass(1s);
        QVERIFY(h.model->loading());
        // Destroys the model while start-up is suspended in the devices request, with about four
        // of its five seconds left.
        h.model.reset();
        h.tunnel = nullptr;
        // Ten seconds reach well past the end of that request, so anything left of start-up would
        // have run by now. No sleep may remain pending.
        h.pass(10s);
        QCOMPARE(h.clock.pendingSleeps(), 0);
        QCOMPARE(h.clock.activeTimers(), 1); // the test's pump: the model never started its timers
    }

    void productionModelIsBuilt()
    {
        // Declared before the model and so destroyed after it, which keeps the clock alive for as
        // long as the model built on it.
        VirtualClock clock;
        const std::unique_ptr<VpnModel> model = VpnModel::create(clock);
        QVERIFY(model->loading());
        QVERIFY(!model->signedIn());
        model->dispose();
        QVERIFY(model->disposed());
    }

    void startSkipsTheServiceBehindTheKillSwitch()
    {
        ModelHarness h;
        h.serveSignedInUser();
        // With the kill switch on and no tunnel up, start-up sends no request to the service. The
        // saved sign-in still counts and loading still ends, so the user is not left on a loading
        // screen.
        h.tunnel->killSwitch = true;
        h.start();
        QVERIFY(h.model->signedIn());
        QVERIFY(h.account->requests.isEmpty());
        QVERIFY(!h.model->loading());
    }

    void startWithoutSession()
    {
        ModelHarness h;
        h.start();
        QVERIFY(!h.model->signedIn());
        QVERIFY(h.account->requests.isEmpty());
        // Without a session the storage helper is still asked for the bypass selections, as these
        // do not depend on being signed in. Only the account service is left alone.
        QCOMPARE(h.account->actions, (QStringList{u"Load"_s, u"LoadBypass"_s, u"LoadApplications"_s}));
    }

    void startWhenStorageFails()
    {
        ModelHarness h;
        h.account->fail(u"Load"_s, u"Windows protected storage is unavailable. Retry this action."_s);
        // This read succeeds while Load fails. The valid network it returns must still not be
        // used, which tells a discarded result apart from one that was never there.
        h.account->answer(u"LoadBypass"_s, QJsonObject{{u"networks"_s, u"192.0.2.0/24"_s}});
        h.start();
        QCOMPARE(h.model->message(), u"Windows protected storage is unavailable. Retry this action."_s);
        QVERIFY(h.model->bypassNetworks().isEmpty()); // what the helper read counts for nothing
        QCOMPARE(h.model->appSplit(), AppSplitSettings());
        // The same three timers as after a good start, so upkeep and freshness run even when
        // storage could not be read.
        QCOMPARE(h.clock.activeTimers(), 3);
    }

    void startLoadsTheBypassSelections()
    {
        ModelHarness h;
        // Encoded by the same type that has to read it back, so the comparison below covers the
        // round trip through the stored form.
        const AppSplitSettings saved(true, {u"/usr/bin/app"_s});
        h.account->answer(u"LoadBypass"_s, QJsonObject{{u"networks"_s, u"192.0.2.0/24,198.51.100.7/32"_s}});
        h.account->answer(u"LoadApplications"_s, QJsonObject{{u"selection"_s, saved.encode()}});
        h.start();
        QCOMPARE(h.model->bypassNetworks(), (QStringList{u"192.0.2.0/24"_s, u"198.51.100.7/32"_s}));
        QCOMPARE(h.model->appSplit(), saved);

        ModelHarness damaged;
        damaged.account->answer(u"LoadBypass"_s, QJsonObject{{u"networks"_s, u"1.1.1.1"_s}});
        damaged.account->answer(u"LoadApplications"_s, QJsonObject{{u"selection"_s, u"not base64!"_s}});
        damaged.start();
        QVERIFY(damaged.model->bypassNetworks().isEmpty());
        QCOMPARE(damaged.model->appSplit(), AppSplitSettings());
    }

    // ---- refresh ----
    void concurrentRefreshesShareOneRun()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        // Start-up has already asked for /v1/me, so the record is emptied to count only what the
        // refreshes send.
        h.account->requests.clear();
        // The delay keeps the first run open while the second call arrives. Both tasks must
        // finish, yet only one request goes out.
        h.account->delays[u"/v1/me"_s] = 1s;
        auto first = h.model->refresh();
        auto second = h.model->refresh();
        h.runUntil([&] { return first.isReady() && second.isReady(); }, "refreshes");
        QCOMPARE(h.account->count(u"/v1/me"_s), 1);
        // A call after the run finished starts a new one.
        h.await(h.model->refresh());
        QCOMPARE(h.account->count(u"/v1/me"_s), 2);
    }

    // Only the model makes a new device key, so the key it holds for an account is the storage
    // helper's answer: the helper is asked again only for another account.
    void refreshAsksForTheDeviceKeyOncePerAccount()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.await(h.model->refresh());
        h.await(h.model->refresh());
        // Start-up and two refreshes make three runs, but the key was asked for once.
        QCOMPARE(h.account->actions.count(u"PublicKey"_s), 1);
        QCOMPARE(h.model->deviceId(), std::optional(u"device-1"_s));

        // Another account id is what makes the held key invalid. The key must be fetched again, or
        // the new account would be matched with the old one's device.
        h.account->answer(
            u"/v1/me"_s,
            QJsonObject{{u"account"_s, QJsonObject{{u"id"_s, u"account-2"_s}, {u"email"_s, u"two@example.test"_s}}}});
        h.account->answer(u"PublicKey"_s, QJsonObject{{u"public_key"_s, u"key-of-two"_s}});
        h.await(h.model->refresh());
        QCOMPARE(h.account->actions.count(u"PublicKey"_s), 2);
        QCOMPARE(h.model->publicKey(), std::optional(u"key-of-two"_s));
        // The device list has not been changed and still belongs to the first key. No entry
        // matches key-of-two, so there is no device id, and the old one must not linger.
        QCOMPARE(h.model->deviceId(), std::nullopt);
    }

    void refreshFailureKeepsWhatSucceeded()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        // Only the usage request fails. The new e-mail from the same refresh is kept, and the
        // earlier usage stays on show but is marked stale, so old figures are not taken for
        // current ones.
        h.account->fail(u"/v1/usage"_s, u"Usage is resting."_s, 503);
        h.account->answer(
            u"/v1/me"_s,
            QJsonObject{{u"account"_s, QJsonObject{{u"id"_s, u"account-1"_s}, {u"email"_s, u"new@example.test"_s}}}});
        h.await(h.model->refresh());
        QCOMPARE(h.model->account()->value(u"email"_s).toString(), u"new@example.test"_s);
        QVERIFY(h.model->usage());
        QVERIFY(h.model->usageStale());
        QCOMPARE(h.model->message(), u"Usage is resting."_s);
    }

    void failedRefreshWithoutTheTokenForgetsTheAccount()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        QVERIFY(h.model->usage());
        // A renewed session that could not be saved signs the client out in the middle of a refresh.
        h.account->handlers[u"/v1/devices"_s] = [&h](const RequestCall &) -> QJsonObject {
            h.account->setToken(QString());
            throw AccountError(u"Windows protected storage is unavailable. Retry this action."_s);
        };
        // The error is a storage failure and not a 401, so what ends the sign-in here is the
        // missing token found after the failure. The storage text stays as the message in place of
        // the usual one about an ended sign-in.
        h.await(h.model->refresh());
        QVERIFY(!h.model->account());
        QVERIFY(!h.model->usage());
        QCOMPARE(h.model->message(), u"Windows protected storage is unavailable. Retry this action."_s);
    }

    void nextSessionNeverJoinsTheOldRefresh()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.account->delays[u"/v1/me"_s] = 5s;
        auto upkeep = VpnModelTestAccess::maintain(*h.model);
        h.pass(1s);
        QVERIFY(h.model->maintaining());
        // The request already under way keeps its five seconds; only later ones answer at once.
        // This lets the new session finish its refresh before the old one returns.
        h.account->delays.remove(u"/v1/me"_s);
        h.model->signOut();
        h.runUntil([&] { return !h.model->busy(); }, "sign-out");
        QVERIFY(!h.model->signedIn());

        // The next user signs in while the old "/v1/me" is still on its way.
        h.account->answer(
            u"/v1/me"_s,
            QJsonObject{{u"account"_s, QJsonObject{{u"id"_s, u"account-2"_s}, {u"email"_s, u"next@example.test"_s}}}});
        // The handler stores the token while answering, so the model is signed in as soon as the
        // verify request returns and can go on to refresh.
        h.account->handlers[u"/v1/auth/otp/verify"_s] = [&h](const RequestCall &) {
            h.account->setToken(u"next-token"_s);
            return QJsonObject();
        };
        const int meBefore = h.account->count(u"/v1/me"_s);
        h.model->signIn(u"123456"_s);
        h.runUntil([&] { return !h.model->busy(); }, "sign-in");
        // Sharing a run is right only within one session. Had the new sign-in joined the pending
        // refresh, the count would not have moved and the new user would have waited on the old
        // user's answer.
        QCOMPARE(h.account->count(u"/v1/me"_s), meBefore + 1); // a run of its own
        h.runUntil([&] { return upkeep.isReady(); }, "the old upkeep");
        // The old upkeep has now ended as well. Its late result must neither replace the new
        // user's account nor leave a message, and the maintaining flag must come down.
        QCOMPARE(h.model->account()->value(u"email"_s).toString(), u"next@example.test"_s);
        QVERIFY(h.model->message().isEmpty());
        QVERIFY(!h.model->maintaining());
    }

    void gatewayFailuresAreIgnored()
    {
        ModelHarness h;
        h.serveSignedInUser();
        // Unlike a failed usage request, a 500 here leaves no message and does not mark the usage
        // as stale. The built-in gateway list is used instead.
        h.account->fail(u"/v1/gateways"_s, u"boom"_s, 500);
        h.start();
        QVERIFY(h.model->message().isEmpty());
        QCOMPARE(h.model->gateways(), defaultGateways());
        QVERIFY(!h.model->usageStale());

        ModelHarness empty;
        empty.serveSignedInUser();
        // An empty list is replaced by the defaults, so there is something to choose from, but the
        // rest of the answer still counts: switch_supported is taken over.
        empty.account->answer(u"/v1/gateways"_s,
                              QJsonObject{{u"switch_supported"_s, true}, {u"gateways"_s, QJsonArray()}});
        empty.start();
        QCOMPARE(empty.model->gateways(), defaultGateways());
        QVERIFY(empty.model->switchSupported());
    }

    // Of the gateway failures only the session's end counts.
    void aSessionEndFromTheGatewaysEndsTheSession()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        QVERIFY(h.model->signedIn());
        // The same request as in the test above, with 401 in place of 500. Ignoring this failure
        // too would keep a dead session on show.
        h.account->fail(u"/v1/gateways"_s, u"Session ended."_s, 401);
        h.model->refresh();
        h.runUntil([&] { return !h.model->signedIn(); }, "the session's end");
        QVERIFY(!h.model->account());
        QCOMPARE(h.account->actions.last(), u"Clear"_s);
        QCOMPARE(h.model->message(), u"Your sign-in ended. Sign in again to use Kavri VPN."_s);
    }

    // In both rows the device list marks the key as revoked. The status in the usage answer
    // decides the wording: active gives "removed", revoked gives "access has ended".
    void refreshReportsRemovalWhileTheTunnelRuns_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("revoked key") << u"active"_s
                                     << u"This device has been removed. Disconnect to end the VPN session."_s;
        QTest::newRow("revoked key and access ended")
            << u"revoked"_s << u"This device\u2019s access has ended. Disconnect to end the VPN session."_s;
    }
    void refreshReportsRemovalWhileTheTunnelRuns()
    {
        QFETCH(QString, status);
        QFETCH(QString, message);
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        // A verified, running tunnel is written straight into the state, so the refresh has
        // something to take away.
        h.state().tunnelUp = true;
        h.state().phase = VpnPhase::connected;
        h.state().verifiedAt = h.clock.now();
        h.account->answer(
            u"/v1/devices"_s,
            QJsonObject{{u"devices"_s,
                         QJsonArray{QJsonObject{
                             {u"id"_s, u"device-1"_s}, {u"public_key"_s, u"key-1"_s}, {u"revoked_at"_s, 1234}}}}});
        // Edits a copy of the usage that start-up loaded, so only the device entry differs and the
        // rest stays valid.
        QJsonObject usage = h.model->usage().value();
        usage[u"device"_s] = QJsonObject{{u"id"_s, u"device-1"_s}, {u"status"_s, status}};
        h.account->answer(u"/v1/usage"_s, usage);
        h.await(h.model->refresh());
        // The refresh does not disconnect by itself. It withdraws the verification, shows the
        // phase as blocked and leaves it to the user to end the session, as the message says.
        QCOMPARE(h.model->phase(), VpnPhase::blocked);
        QVERIFY(!h.model->verifiedAt().isValid());
        QCOMPARE(h.model->message(), message);
        QVERIFY(!h.model->deviceId());
    }

    void refreshRecoversTheRunningAssignment()
    {
        ModelHarness h;
        h.serveSignedInUser();
        // The tunnel is already running before the model starts, with a sample stamped at the
        // current virtual time. The connection details must then come from the service, since this
        // model never connected.
        h.tunnel->up = true;
        h.tunnel->push(h.tunnel->currentSample(h.clock.now()));
        h.start();
        QCOMPARE(h.model->connection()->value(u"session_id"_s).toString(), u"session-1"_s);
        // Start-up found a running tunnel and verified it.
        QVERIFY(h.tunnel->commands.contains(u"Verify"_s));
        QCOMPARE(h.model->phase(), VpnPhase::connected);
    }

    void refreshAccessRestoresAccess()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        // Expiry is in seconds since the epoch. Five seconds before the virtual present makes the
        // assignment expired, which is what accessIssue reports below.
        h.state().connection = QJsonObject{{u"expires"_s, double(h.clock.now().toSecsSinceEpoch() - 5)}};
        h.state().phase = VpnPhase::blocked;
        QCOMPARE(h.model->accessIssue(), std::optional(VpnAccessIssue::expired));
        h.state().killSwitch = std::nullopt;
        h.model->refreshAccess();
        h.runUntil([&] { return !h.model->busy(); }, "refresh access");
        QVERIFY(h.model->connection()); // kill switch unknown: nothing changes
        // Now that the kill switch is known to be off, the same call drops the expired connection.
        // The access issue goes with it, and the phase moves from blocked to disconnected.
        h.state().killSwitch = false;
        h.model->refreshAccess();
        h.runUntil([&] { return !h.model->busy(); }, "refresh access");
        QVERIFY(!h.model->connection());
        QCOMPARE(h.model->accessIssue(), std::nullopt);
        QCOMPARE(h.model->phase(), VpnPhase::disconnected);
    }

    // ---- sign-in and sign-out ----
    void signInFromCodeToSession()
    {
        ModelHarness h;
        h.start();
        h.account->answer(u"/v1/auth/otp/request"_s, QJsonObject{{u"challenge_id"_s, u"challenge-1"_s}});
        // The spaces and the line break must be trimmed both in the request and in the e-mail the
        // model keeps.
        h.model->sendCode(u"  user@example.test \n"_s);
        h.runUntil([&] { return !h.model->busy(); }, "send code");
        QCOMPARE(h.account->requests.last().body->value(u"email"_s).toString(), u"user@example.test"_s);
        QCOMPARE(h.model->email(), u"user@example.test"_s);
        QCOMPARE(h.model->challengeId(), u"challenge-1"_s);
        QCOMPARE(h.model->resendSeconds(), 60);
        // The seconds left are rounded up. After 0.8 s there are 59.2 left, shown as 60; after
        // 59.8 s there are 0.2 left, shown as 1; at exactly 60 s it is 0. The count thus reaches
        // zero only when a new code may be asked for.
        h.pass(800ms);
        QCOMPARE(h.model->resendSeconds(), 60);
        h.pass(59s);
        QCOMPARE(h.model->resendSeconds(), 1);
        h.pass(200ms);
        QCOMPARE(h.model->resendSeconds(), 0);

        // A wrong code is no reason to start over: the challenge is kept, so another code can be
        // tried against it.
        h.account->fail(u"/v1/auth/otp/verify"_s, u"That code is not right."_s, 400);
        h.model->signIn(u"111111"_s);
        h.runUntil([&] { return !h.model->busy(); }, "wrong code");
        QCOMPARE(h.model->message(), u"That code is not right."_s);
        QCOMPARE(h.model->challengeId(), u"challenge-1"_s);

        h.serveSignedInUser();
        // Takes the place of the failure scripted above and sets the token, as a successful
        // verification does.
        h.account->handlers[u"/v1/auth/otp/verify"_s] = [&h](const RequestCall &) {
            h.account->setToken(u"fresh"_s);
            return QJsonObject();
        };
        h.model->signIn(u" 123456 "_s);
        h.runUntil([&] { return !h.model->busy(); }, "sign-in");
        // Searched from the end, because the refresh after sign-in adds requests behind this one
        // and the earlier wrong code left a verify call of its own.
        const auto verifyCall =
            std::find_if(h.account->requests.crbegin(), h.account->requests.crend(),
                         [](const RequestCall &call) { return call.path == u"/v1/auth/otp/verify"_s; });
        const QJsonObject verify = verifyCall->body.value();
        QCOMPARE(verify, (QJsonObject{{u"challenge_id"_s, u"challenge-1"_s}, {u"code"_s, u"123456"_s}}));
        QVERIFY(h.model->challengeId().isEmpty());
        QVERIFY(!h.model->resendAt().isValid());
        QVERIFY(h.model->account());
        QVERIFY(h.model->message().isEmpty());
    }

    void changeSignInEmail()
    {
        ModelHarness h;
        h.state().challengeId = u"c"_s;
        h.state().email = u"user@example.test"_s;
        // While an action runs, the challenge may still be in use, so the change is ignored. Once
        // idle, the challenge is dropped, but the e-mail stays to be corrected.
        h.state().busy = true;
        h.model->changeSignInEmail();
        QCOMPARE(h.model->challengeId(), u"c"_s);
        h.state().busy = false;
        h.model->changeSignInEmail();
        QVERIFY(h.model->challengeId().isEmpty());
        QCOMPARE(h.model->email(), u"user@example.test"_s);
    }

    // With the kill switch on, logout has to go out while the tunnel still carries traffic, so it
    // precedes EndSession. With it off, the tunnel ends first. Without a tunnel there is nothing
    // to end. Clear comes last in every row, after the service has accepted the logout.
    void signOutOrder_data()
    {
        QTest::addColumn<bool>("killSwitch");
        QTest::addColumn<bool>("tunnelUp");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("kill switch on") << true << true << QStringList{u"logout"_s, u"EndSession"_s, u"Clear"_s};
        QTest::newRow("kill switch off") << false << true << QStringList{u"EndSession"_s, u"logout"_s, u"Clear"_s};
        QTest::newRow("disconnected") << false << false << QStringList{u"logout"_s, u"Clear"_s};
    }
    void signOutOrder()
    {
        QFETCH(bool, killSwitch);
        QFETCH(bool, tunnelUp);
        QFETCH(QStringList, order);
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.state().email = u"user@example.test"_s;
        h.state().killSwitch = killSwitch;
        h.state().tunnelUp = tunnelUp;
        h.state().tunnelWanted = tunnelUp;
        // One list filled from both the account and the tunnel side, since their separate records
        // could not show which came first.
        QStringList seen;
        h.account->handlers[u"/v1/auth/logout"_s] = [&seen](const RequestCall &) {
            seen.append(u"logout"_s);
            return QJsonObject();
        };
        h.account->handlers[u"Clear"_s] = [&seen](const RequestCall &) {
            seen.append(u"Clear"_s);
            return QJsonObject();
        };
        h.tunnel->onCommand = [&seen](const QString &command) {
            // Other tunnel commands are left out, as they would only disturb the order under test.
            if (command == u"EndSession"_s)
                seen.append(command);
        };
        // The tunnel is up only in the model's state, so the harness is kept from pumping
        // telemetry during the sign-out.
        h.pumping = false;
        h.model->signOut();
        h.runUntil([&] { return !h.model->busy(); }, "sign-out");
        QCOMPARE(seen, order);
        QVERIFY(!h.model->signedIn());
        QVERIFY(!h.model->account());
        QVERIFY(h.model->devices().isEmpty());
        // The e-mail outlives the sign-out, which spares the user typing it again at the next
        // sign-in.
        QCOMPARE(h.model->email(), u"user@example.test"_s);
        QVERIFY(!h.model->tunnelUp());
        QVERIFY(!h.model->tunnelWanted());
    }

    void failedLogoutKeepsTheSignIn()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        // When the service cannot confirm the logout, the saved sign-in is not cleared and the
        // user stays signed in, so signing out can be tried again.
        h.account->fail(u"/v1/auth/logout"_s, u"Try later."_s, 503);
        h.model->signOut();
        h.runUntil([&] { return !h.model->busy(); }, "sign-out");
        QVERIFY(h.model->signedIn());
        QCOMPARE(h.model->message(), u"Try later."_s);
        QVERIFY(!h.account->actions.contains(u"Clear"_s));
    }

    void tunnelThatCannotStopAfterSessionEnd()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.state().tunnelUp = true;
        // Both halves of the clean-up fail, and neither may hide the other: the message below
        // joins the two texts.
        h.tunnel->failures[u"EndSession"_s] = u"The service is busy."_s;
        h.account->fail(u"Clear"_s, u"Windows protected storage is unavailable. Retry this action."_s);
        h.await(VpnModelTestAccess::handleSessionEnded(*h.model));
        QCOMPARE(h.model->phase(), VpnPhase::blocked);
        QCOMPARE(
            h.model->message(),
            u"Signed out. Kavri VPN could not stop the tunnel and will retry. Couldn\u2019t clear the saved sign-in."_s);
        // The user is signed out at once, while endingSession stays raised as the note that the
        // tunnel still has to be stopped. The phase is blocked, because disconnected would be
        // untrue.
        QVERIFY(h.model->endingSession());
        QVERIFY(!h.model->signedIn());
        QCOMPARE(h.account->actions.last(), u"Clear"_s);

        // The upkeep retries until the service confirms.
        h.tunnel->failures.clear();
        // Fifteen seconds is the upkeep's interval, so one round comes by and repeats EndSession.
        // Its success lowers the flag and replaces the failure text with the ordinary one.
        h.pass(15s);
        QVERIFY(!h.model->endingSession());
        QCOMPARE(h.model->phase(), VpnPhase::disconnected);
        QCOMPARE(h.model->message(), u"Your sign-in ended. Sign in again to use Kavri VPN."_s);
    }

    // ---- protection settings ----
    void killSwitchStoresTheServiceAnswer()
    {
        ModelHarness h;
        h.serveSignedInUser();
        h.start();
        h.state().killSwitch = true;
        // The model asks for off and the service answers on. What is stored must be the answer, or
        // the model would show a protection state that is not the real one.
        h.tunnel->killSwitchAfterChange = true; // the service keeps it on
        h.account->requests.clear();
        h.model->changeKillSwitch(false);
        h.runUntil([&] { return !h.model->busy(); }, "kill switch");
        QCOMPARE(h.model->killSwitch(), std::optional(true));
        QVERIFY(h.model->message().isEmpty());
        QCOMPARE(h.account->count(u"/v1/me"_s), 1); // turned off while disconnected: refreshed
    }

    // The first two rows are refused on the model's own state and the third by the service. A
    // change to off is refused while split protection is active, and a change to on needs a
    // verified connection, which this harness never makes.
    void killSwitchRefusals_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("split active") << false << true << QString()
                                      << u"Disconnect to change split tunneling protection."_s;
        QTest::newRow("not protected") << true << false << QString()
                                       << u"Connect and wait for VPN verification before enabling the kill switch."_s;
        QTest::newRow("service fails") << false << false << u"Firewall rules could not be changed."_s
                                       << u"Firewall rules could not be changed."_s;
    }
    void killSwitchRefusals()
    {
        QFETCH(bool, on);
        QFETCH(bool, split);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        ModelHarness h;
        h.start();
        h.state().splitProtection = split;
        if (!failure.isEmpty())
            h.tunnel->failures[u"DisableKillSwitch"_s] = failure;
        // Start-up has already read KillSwitchStatus. With the record emptied, finding it again
        // shows a new read, which is expected only when the service was asked and failed.
        h.tunnel->commands.clear();
        h.model->changeKillSwitch(on);
        h.runUntil([&] { return !h.model->busy(); }, "kill switch");
        QCOMPARE(h.model->message(), message);
        // A failed change reads the states again.
        QCOMPARE(h.tunnel->commands.contains(u"KillSwitchStatus"_s), !failure.isEmpty());
    }

    // What to assume when the app routing state cannot be read. If it was active or paused and
    // split protection is confirmed on, it becomes paused. In the other rows it becomes disabled:
    // with split protection unknown, or with a state that was merely ready.
    void appRoutingFallback_data()
    {
        QTest::addColumn<AppRoutingState>("before");
        QTest::addColumn<bool>("split");
        QTest::addColumn<AppRoutingState>("after");
        QTest::newRow("active with split") << AppRoutingState::active << true << AppRoutingState::paused;
        QTest::newRow("paused with split") << AppRoutingState::paused << true << AppRoutingState::paused;
        QTest::newRow("active, split unknown") << AppRoutingState::active << false << AppRoutingState::disabled;
        QTest::newRow("ready with split") << AppRoutingState::ready << true << AppRoutingState::disabled;
    }
    void appRoutingFallback()
    {
        QFETCH(AppRoutingState, before);
        QFETCH(bool, split);
        QFETCH(AppRoutingState, after);
        ModelHarness h;
        h.state().appRouting = before;
        h.tunnel->split = split;
        // Makes the split state unreadable, not off, so the expected protection is "unknown" and
        // not false.
        if (!split)
            h.tunnel->failures[u"SplitStatus"_s] = u"unreadable"_s;
        h.tunnel->failures[u"AppRoutingStatus"_s] = u"unreadable"_s;
        h.await(h.model->readKillSwitch());
        QCOMPARE(h.model->appRouting(), after);
        QCOMPARE(h.model->splitProtection(), split ? std::optional(true) : std::nullopt);
    }

    // A lone "-" in the last column means that nothing may be stored. It cannot be an empty list,
    // because saving an empty list is a valid result of its own.
    void saveBypass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("appBypass");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("saved") << u"192.0.2.0/24 198.51.100.0/24"_s << false << QString()
                               << QStringList{u"192.0.2.0/24"_s, u"198.51.100.0/24"_s};
        // Blank text clears the IP rules. That cannot conflict with app bypass, so it is accepted
        // even while app bypass is on.
        QTest::newRow("empty with app bypass") << u"  "_s << true << QString() << QStringList{};
        QTest::newRow("app bypass in use")
            << u"192.0.2.0/24"_s << true << u"Turn off app bypass before saving IP bypass rules."_s
            << QStringList{u"-"_s};
        // Nine addresses, one more than the limit of eight. They are separated by commas here and
        // by a space in the first row; both forms are accepted.
        QTest::newRow("too many") << u"1.2.3.4,1.2.3.5,1.2.3.6,1.2.3.7,1.2.3.8,1.2.3.9,1.2.3.10,1.2.3.11,1.2.3.12"_s
                                  << false << u"Enter up to eight IPv4 addresses or subnets."_s << QStringList{u"-"_s};
        QTest::newRow("not a network") << u"192.0.2.0/"_s << false
                                       << u"Enter IPv4 addresses or CIDR subnets, for example 192.168.1.0/24."_s
                                       << QStringList{u"-"_s};
        QTest::newRow("host bits") << u"192.0.2.1/24"_s << false << u"Use the network address for each subnet."_s
                                   << QStringList{u"-"_s};
        QTest::newRow("reserved") << u"1.1.1.1"_s << false
                                  << u"Kavri VPN\u2019s DNS servers and tunnel subnet cannot bypass the VPN."_s
                                  << QStringList{u"-"_s};
    }
    void saveBypass()
    {
        QFETCH(QString, text);
        QFETCH(bool, appBypass);
        QFETCH(QString, message);
        QFETCH(QStringList, saved);
        ModelHarness h;
        // Set before start, since start-up reads the routing state from the tunnel.
        h.tunnel->routing = AppRoutingState::ready;
        h.start();
        if (appBypass)
            h.state().appSplit = AppSplitSettings(true, {u"/usr/bin/app"_s});
        h.model->saveBypass(text);
        h.runUntil([&] { return !h.model->busy(); }, "save bypass");
        QCOMPARE(h.model->message(), message);
        if (saved == QStringList{u"-"_s}) {
            QVERIFY(!h.account->actions.contains(u"SaveBypass"_s));
        } else {
            QCOMPARE(h.model->bypassNetworks(), saved);
            // The networks are stored as one text joined by commas, the form in which LoadBypass
            // returns them at the next start.
            QCOMPARE(h.account->inputs.value(u"SaveBypass"_s), saved.join(u','));
        }
    }

    void saveBypassNeedsKnownStates()
    {
        ModelHarness h;
        h.tunnel->failures[u"KillSwitchStatus"_s] = u"unreadable"_s;
        h.start();
        const int before = h.notifications;
        // This address would bring up the reserved-address message if it were examined. No message
        // and no notification show that the unknown kill switch state stops the call before the
        // text is looked at.
        h.model->saveBypass(u"1.1.1.1"_s);
        h.settle();
        QCOMPARE(h.notifications, before);
        QVERIFY(h.model->message().isEmpty());
    }

    void saveAppSplit()
    {
        ModelHarness h;
        h.tunnel->routing = AppRoutingState::ready;
        h.start();
        h.state().bypassNetworks = {u"192.0.2.0/24"_s};
        const AppSplitSettings enabled(true, {u"/usr/bin/app"_s});
        // Unlike saveBypass, this call reports a refusal by throwing to its caller. Enabled app
        // bypass and IP rules exclude each other, the same rule that saveBypass keeps from the
        // other side.
        QVERIFY_THROWS_EXCEPTION(AccountError, h.await(h.model->saveAppSplit(enabled)));
        h.state().bypassNetworks.clear();
        QVERIFY_THROWS_EXCEPTION(AccountError, h.await(h.model->saveAppSplit(AppSplitSettings(true, {}))));
        QVERIFY(!h.account->inputs.contains(u"SaveApplications"_s)); // an empty selection is never stored
        h.state().bypassNetworks = {u"192.0.2.0/24"_s};
        // Switched off, the selection may be stored beside IP rules, so the chosen applications
        // are remembered without taking effect.
        const AppSplitSettings notEnabled(false, {u"/usr/bin/app"_s});
        h.await(h.model->saveAppSplit(notEnabled));
        QCOMPARE(h.model->appSplit(), notEnabled);
        // The stored form is written byte for byte.
        QCOMPARE(h.account->inputs.value(u"SaveApplications"_s),
                 QString::fromLatin1(QByteArray(R"({"enabled":false,"paths":["/usr/bin/app"]})").toBase64()));

        h.state().bypassNetworks.clear();
        // Storage comes before the model's own copy. When it fails, the earlier settings stay in
        // force and busy is lowered, although the call ends in an exception.
        h.account->fail(u"SaveApplications"_s, u"Windows protected storage is unavailable. Retry this action."_s);
        QVERIFY_THROWS_EXCEPTION(AccountError, h.await(h.model->saveAppSplit(enabled)));
        QCOMPARE(h.model->appSplit(), notEnabled);
        QVERIFY(!h.model->busy());

        // With app routing disabled, even a selection that is switched off, and was accepted
        // above, is refused.
        h.state().appRouting = AppRoutingState::disabled;
        // Written out instead of using the macro, because the text of the error is checked and not
        // just its type.
        try {
            h.await(h.model->saveAppSplit(notEnabled));
            QFAIL("saved");
        } catch (const AccountError &error) {
            QCOMPARE(error.message(), u"App bypass settings cannot be applied."_s);
        }
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include that follows is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(VpnModelTest)
#include "vpn_model_test.moc"
