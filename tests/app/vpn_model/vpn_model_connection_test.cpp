// Connect, upkeep, location switching, disconnect and device removal, on scripted services.
#include "await.h"
#include "core/errors.h"
#include "model_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The tests compare these messages in full, so a change of wording in the model has to be repeated
// here.
const QString adapterChanged = u"The VPN adapter or access changed during verification."_s;
const QString tooLong = u"The connection is taking too long. Try again or choose another location."_s;
const QString gaveUp = u"The VPN could not reconnect. Check your access and try Connect again."_s;

// A harness with a signed-in user, started.
struct Started : ModelHarness
{
    // The signed-in replies are set up before start(), so that whatever the model asks while
    // starting already finds its answer.
    Started()
    {
        serveSignedInUser();
        start();
    }
    // For tests that begin with a protected tunnel. A failed QVERIFY returns from this helper
    // only: the calling test runs on, but is still recorded as failed.
    void connected()
    {
        connectAndVerify();
        QVERIFY(model->isProtected());
    }
    // Actions such as connect() return while their work is still pending; busy() turning false
    // marks the end of it. The name given in `what` says which wait it was.
    void waitIdle(const char *what)
    {
        runUntil([this] { return !model->busy(); }, what);
    }
};

} // namespace

// Each test builds its own harness with its own clock, services and tunnel, so nothing carries
// over between tests. The usual shape is to script a fake's reply, delay or failure, start an
// action on the model, let harness time pass, and then compare the model's state with the commands
// and requests the fakes recorded.
class VpnModelConnectionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectFromButtonToProtected()
    {
        Started h;
        QList<VpnPhase> phases;
        // The changed signal also fires for changes other than the phase, so equal phases in a row
        // are stored once. The list starts with disconnected because a first signal arrives before
        // the phase has moved.
        QObject::connect(h.model.get(), &VpnModel::changed, [&] {
            if (phases.isEmpty() || phases.last() != h.model->phase())
                phases.append(h.model->phase());
        });
        h.connectAndVerify();
        QVERIFY(h.model->isProtected());
        QCOMPARE(phases,
                 (QList<VpnPhase>{VpnPhase::disconnected, VpnPhase::authorizing, VpnPhase::connecting,
                                  VpnPhase::verifying, VpnPhase::connected}));
        QVERIFY(h.model->tunnelWanted());
        QVERIFY(h.model->message().isEmpty());
        QCOMPARE(h.tunnel->lastVerify, u"203.0.113.10|127.77.0.2"_s);
        QCOMPARE(h.tunnel->lastProfile, u"/profiles/kavri.conf"_s);
        // The fake keeps the input of the "Prepare" action as JSON text. With no bypass set up,
        // bypass_networks is present but empty, while bypass_apps must be missing altogether.
        const QJsonObject profile = QJsonDocument::fromJson(h.account->inputs.value(u"Prepare"_s).toUtf8()).object();
        QCOMPARE(profile.value(u"account_id"_s).toString(), u"account-1"_s);
        QCOMPARE(profile.value(u"bypass_networks"_s).toString(), QString());
        QCOMPARE(profile.value(u"session_id"_s).toString(), u"session-1"_s);
        QVERIFY(!profile.contains(u"bypass_apps"_s));
        const auto registration =
            std::find_if(h.account->requests.cbegin(), h.account->requests.cend(), [](const RequestCall &call) {
                return call.method == u"POST"_s && call.path == u"/v1/devices"_s;
            });
        QCOMPARE(registration->body->value(u"public_key"_s).toString(), u"key-1"_s);
        QCOMPARE(registration->body->value(u"name"_s).toString(), hostName());

        // Protection lapses 30 s after the last verification; the upkeep keeps it fresh.
        h.pass(40s);
        QVERIFY(h.model->isProtected());
        // With the pump off no new telemetry arrives. Four seconds of silence are enough to lose
        // protection and block, although the last verification may be far younger than 30 s: stale
        // telemetry counts on its own.
        h.pumping = false;
        h.pass(4s);
        QVERIFY(!h.model->isProtected());
        QCOMPARE(h.model->phase(), VpnPhase::blocked);
        QVERIFY(!h.model->telemetryAvailable());
    }

    void assignmentPolling_data()
    {
        QTest::addColumn<int>("authorisedAfterSeconds");
        QTest::addColumn<QString>("message");
        QTest::newRow("after 60 s") << 60 << QString();
        QTest::newRow("never") << 1000 << tooLong;
    }
    // The service answers "pending" until the harness clock has moved on by the given number of
    // seconds, so the number of requests shows both the polling interval and the time limit.
    void assignmentPolling()
    {
        QFETCH(int, authorisedAfterSeconds);
        QFETCH(QString, message);
        Started h;
        const auto begin = h.clock.elapsed();
        h.account->handlers[u"/v1/connections"_s] = [&h, begin, authorisedAfterSeconds](const RequestCall &) {
            const bool ready = h.clock.elapsed() - begin >= std::chrono::seconds(authorisedAfterSeconds);
            return h.assignment(ready ? u"authorized"_s : u"pending"_s);
        };
        h.model->connect();
        h.waitIdle("connect");
        QCOMPARE(h.model->message(), message);
        if (message.isEmpty()) {
            QVERIFY(h.model->isProtected());
            // The first request goes out at 0 s and the one at 60 s is the first to be authorized:
            // 60 / 3 + 1 = 21.
            QCOMPARE(h.account->count(u"/v1/connections"_s), 21);
        } else {
            // Requests at 0, 3, 6 and so on up to 123 s make 123 / 3 + 1 = 42; the next would fall
            // at 126 s, past the limit.
            QCOMPARE(h.account->count(u"/v1/connections"_s), 42); // every 3 s until 125 s have passed
            QCOMPARE(h.model->phase(), VpnPhase::disconnected);
            QVERIFY(!h.model->tunnelWanted());
        }
    }

    void connectRefusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("ending session") << u"ending"_s
                                        << u"Wait for the previous tunnel to stop before reconnecting."_s;
        QTest::newRow("kill switch, nothing to restart")
            << u"killswitch"_s << u"Turn off the kill switch to request new VPN access."_s;
        QTest::newRow("routing driver unavailable")
            << u"routing"_s << u"The app routing driver is unavailable. Turn off app bypass in Settings to connect."_s;
        QTest::newRow("split policy missing")
            << u"split"_s << u"The tunnel service could not verify the split tunneling policy."_s;
        QTest::newRow("app policy missing")
            << u"apppolicy"_s << u"The tunnel service could not verify the app bypass policy."_s;
        QTest::newRow("configure fails") << u"configure"_s << u"The tunnel could not be configured."_s;
        QTest::newRow("configure with bypass fails")
            << u"configure with bypass"_s << u"The tunnel could not be configured."_s;
        QTest::newRow("egress elsewhere")
            << u"egress"_s << u"The request exited through a different IP. Check the active WireGuard endpoint."_s;
        QTest::newRow("address never listed") << u"addresses"_s << adapterChanged;
        QTest::newRow("device limit") << u"limit"_s
                                      << u"Your device limit is reached. Remove an unused device in Account."_s;
        QTest::newRow("signed out meanwhile") << u"noaccount"_s << u"Sign in to connect."_s;
    }
    // Each setup spoils one step of a connect that would otherwise succeed, either in the model's
    // state or in a fake. Whatever the step, the refusal must leave its own message, no wish for a
    // tunnel and no protection.
    void connectRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        Started h;
        if (setup == u"ending"_s)
            h.state().endingSession = true;
        if (setup == u"killswitch"_s)
            h.state().killSwitch = true;
        // Both rows turn on the bypass for one app. With the driver unavailable the connect stops
        // at the driver check; with the driver ready it gets past that and fails because the
        // policy is not confirmed.
        if (setup == u"routing"_s || setup == u"apppolicy"_s) {
            h.state().appSplit = AppSplitSettings(true, {u"/usr/bin/app"_s});
            h.tunnel->routing = setup == u"routing"_s ? AppRoutingState::unavailable : AppRoutingState::ready;
        }
        // The split row needs no scripted failure: asking for a bypass network that the tunnel
        // service does not confirm is enough.
        if (setup == u"split"_s || setup == u"configure with bypass"_s)
            h.state().bypassNetworks = {u"192.0.2.0/24"_s};
        // The prefix matches both configure rows. "configure with bypass" has already been given
        // its network above and now gets the failure as well.
        if (setup.startsWith(u"configure"_s))
            h.tunnel->failures[u"Configure"_s] = message;
        if (setup == u"egress"_s)
            h.tunnel->failures[u"Verify"_s] = message;
        if (setup == u"addresses"_s)
            h.tunnel->addresses = {u"127.77.0.3"_s};
        // Only the POST that registers the device hits the limit. The GET still answers with an
        // empty list, so a refresh works and the refusal comes from the registration itself.
        if (setup == u"limit"_s)
            h.account->handlers[u"/v1/devices"_s] = [](const RequestCall &call) -> QJsonObject {
                if (call.method == u"POST"_s)
                    throw AccountError(u"device limit reached"_s, 403);
                return QJsonObject{{u"devices"_s, QJsonArray()}};
            };
        // Status 401 ends the sign-in, which is why the message asks the user to sign in. A
        // failure without a status would leave the user signed in.
        if (setup == u"noaccount"_s)
            h.account->fail(u"/v1/me"_s, u"Session ended."_s, 401);
        // An ending session is refused before the phase is touched, so that row compares with the
        // phase from before the click. The other rows end in blocked while the model still sees a
        // tunnel, and in disconnected otherwise.
        const VpnPhase before = h.model->phase();
        h.model->connect();
        h.waitIdle("connect");
        QCOMPARE(h.model->message(), message);
        QVERIFY(!h.model->tunnelWanted());
        QVERIFY(!h.model->isProtected());
        if (setup == u"ending"_s)
            QCOMPARE(h.model->phase(), before);
        else if (h.model->tunnelUp())
            QCOMPARE(h.model->phase(), VpnPhase::blocked);
        else
            QCOMPARE(h.model->phase(), VpnPhase::disconnected);
        if (setup == u"split"_s || setup == u"configure with bypass"_s) // the states were read again after configuring
            QCOMPARE(h.tunnel->commands.count(u"SplitStatus"_s), 2);
        // A tunnel configured for the failed start is taken down again, and the upkeep never
        // finds the failure protected later.
        QVERIFY(!h.tunnel->up);
        h.pass(30s);
        QVERIFY(!h.model->isProtected());
        QVERIFY(!h.model->tunnelUp());
        if (setup != u"ending"_s)
            QCOMPARE(h.model->message(), message);
    }

    // Uses the bare harness, without the signed-in user that Started sets up. Connect must then
    // end quietly: no message, no request and no change of phase.
    void connectWithoutAccountDoesNothing()
    {
        ModelHarness h;
        h.start();
        h.model->connect();
        h.runUntil([&] { return !h.model->busy(); }, "connect");
        QVERIFY(h.model->message().isEmpty());
        QVERIFY(h.account->requests.isEmpty());
        QCOMPARE(h.model->phase(), VpnPhase::disconnected);
    }

    // A device is recognized by its public key. The service lists key-1 as revoked, so the refresh
    // reports this device as removed, and the next connect makes a new key once instead of
    // registering the revoked one again.
    void revokedKeyIsRenewed()
    {
        Started h;
        h.account->handlers[u"/v1/devices"_s] = [](const RequestCall &call) {
            if (call.method == u"POST"_s)
                return QJsonObject{{u"device"_s, QJsonObject{{u"id"_s, u"device-1"_s}}}};
            // This entry keeps coming back after the renewal too, but by then the device holds
            // key-2 and no longer matches it.
            return QJsonObject{{u"devices"_s,
                                QJsonArray{QJsonObject{
                                    {u"id"_s, u"device-0"_s}, {u"public_key"_s, u"key-1"_s}, {u"revoked_at"_s, 99}}}}};
        };
        h.await(h.model->refresh());
        QCOMPARE(h.model->accessIssue(), std::optional(VpnAccessIssue::removed));
        h.model->connect();
        h.waitIdle("connect");
        QCOMPARE(h.account->actions.count(u"NewKey"_s), 1);
        QCOMPARE(h.model->publicKey(), std::optional(u"key-2"_s));
    }

    // The disconnect keeps the assignment, and a connect under the kill switch must live off it,
    // because asking for new access is refused in that state. Compare the "killswitch" row of
    // connectRefusals, which has no assignment to restart from.
    void restartUnderTheKillSwitch()
    {
        Started h;
        h.connected();
        h.model->disconnect();
        h.waitIdle("disconnect");
        h.state().killSwitch = true;
        // Set to a value other than zero so that the check below proves a restart by the user
        // clears the count of failed reconnects.
        h.state().reconnectAttempts = 2;
        // Drops the requests of the first connect and the disconnect, so that the check for an
        // empty list covers the restart alone. Actions are not cleared, hence two "Prepare" below:
        // one for each start.
        h.account->requests.clear();
        h.model->connect();
        h.waitIdle("restart");
        QCOMPARE(h.model->reconnectAttempts(), 0);
        QVERIFY(h.model->isProtected());
        QVERIFY(h.model->tunnelWanted());
        QVERIFY(h.account->requests.isEmpty()); // no refresh, registration or new assignment
        QCOMPARE(h.account->actions.count(u"Prepare"_s), 2);
    }

    // A verification belongs to the generation in which it began. When telemetry changes
    // meanwhile, the generation moves on and the late result, here a failure, must be dropped: it
    // speaks of a tunnel state that is gone.
    void verificationVoidedByANewerGeneration()
    {
        Started h;
        h.connected();
        h.tunnel->delays[u"Verify"_s] = 1500ms; // a sample surely comes during it
        h.tunnel->failures[u"Verify"_s] =
            u"The request exited through a different IP. Check the active WireGuard endpoint."_s;
        // The task starts running at once; it is kept so that the test can change the tunnel while
        // the check is pending and then wait for its end.
        auto verification = h.model->verifyConnection();
        h.settle();
        QVERIFY(h.model->verifying());
        h.tunnel->addresses = {u"127.77.0.2"_s, u"169.254.0.1"_s}; // the next sample differs
        h.runUntil([&] { return verification.isReady(); }, "verification");
        QVERIFY(h.model->phase() != VpnPhase::blocked);
        QVERIFY(h.model->message().isEmpty());
        QVERIFY(!h.model->verifying());

        // The same failure without a change in between blocks.
        h.await(h.model->verifyConnection());
        QCOMPARE(h.model->phase(), VpnPhase::blocked);
        QVERIFY(!h.model->verifiedAt().isValid());
    }

    // Two guards stand before the egress check. While another action is busy the call does nothing
    // at all; with telemetry that is too old it blocks the connection without sending "Verify".
    void verifyConnectionGuards()
    {
        Started h;
        h.connected();
        h.state().busy = true;
        h.tunnel->commands.clear();
        h.await(h.model->verifyConnection());
        QVERIFY(h.tunnel->commands.isEmpty());
        h.state().busy = false;
        // Five seconds is past the age at which telemetry still counts, so the model cannot tell
        // whether the tunnel is up and must not verify it.
        h.state().lastSampleAt = h.clock.now().addSecs(-5);
        h.await(h.model->verifyConnection());
        QCOMPARE(h.model->phase(), VpnPhase::blocked);
        QVERIFY(!h.tunnel->commands.contains(u"Verify"_s));
    }

    void samplesMoveThePhase_data()
    {
        QTest::addColumn<VpnPhase>("before");
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<VpnPhase>("after");
        QTest::addColumn<bool>("tunnelUp");
        // An unavailable sample proves nothing about the tunnel, so its connected = false is
        // ignored: tunnelUp stays true and the phase becomes blocked, not reconnecting.
        QTest::newRow("unavailable while up")
            << VpnPhase::connected << true << false << false << VpnPhase::blocked << true;
        // With a usable sample, the wish for a tunnel decides what a lost one means: reconnecting
        // if it is wanted, disconnected if not.
        QTest::newRow("down while wanted")
            << VpnPhase::connected << true << true << false << VpnPhase::reconnecting << false;
        QTest::newRow("down, not wanted")
            << VpnPhase::connected << false << true << false << VpnPhase::disconnected << false;
        // Blocked is not cleared by the tunnel going down, so the reason for it stays in view.
        QTest::newRow("down, blocked stays")
            << VpnPhase::blocked << false << true << false << VpnPhase::blocked << false;
        // A tunnel that turns up unasked is not taken for connected: it has to be verified first.
        QTest::newRow("up while disconnected")
            << VpnPhase::disconnected << false << true << true << VpnPhase::verifying << true;
    }
    // Feeds one sample straight into the model, without start() or the clock, so that nothing but
    // the sample can move the phase. tunnelUp begins as true in each row, which makes a false at
    // the end the work of the sample.
    void samplesMoveThePhase()
    {
        QFETCH(VpnPhase, before);
        QFETCH(bool, wanted);
        QFETCH(bool, available);
        QFETCH(bool, connected);
        QFETCH(VpnPhase, after);
        QFETCH(bool, tunnelUp);
        ModelHarness h;
        h.state().phase = before;
        h.state().tunnelUp = true;
        h.state().tunnelWanted = wanted;
        TrafficSample sample;
        sample.available = available;
        sample.connected = connected;
        VpnModelTestAccess::sample(*h.model, sample);
        QCOMPARE(h.model->phase(), after);
        QCOMPARE(h.model->tunnelUp(), tunnelUp);
        // While an action runs samples update the fields, not the phase.
        ModelHarness busy;
        busy.state().phase = before;
        busy.state().tunnelUp = true;
        busy.state().tunnelWanted = wanted;
        busy.state().busy = true;
        VpnModelTestAccess::sample(*busy.model, sample);
        QCOMPARE(busy.model->phase(), before);
        QCOMPARE(busy.model->tunnelUp(), tunnelUp);
    }

    // Samples keep arriving, so an unchanged reading must not disturb a good verification. A
    // different address list must: the generation rises by one, the time of verification is
    // cleared and the phase falls back to verifying.
    void sampleChangesVoidTheVerification()
    {
        Started h;
        h.connected();
        const qint64 generation = h.model->verifyGeneration();
        h.pass(1s);
        QCOMPARE(h.model->verifyGeneration(), generation); // the same reading again
        h.tunnel->addresses = {u"127.77.0.2"_s, u"127.77.0.9"_s};
        h.pass(1s);
        QCOMPARE(h.model->verifyGeneration(), generation + 1);
        QVERIFY(!h.model->verifiedAt().isValid());
        QCOMPARE(h.model->phase(), VpnPhase::verifying);
    }

    // Each failed attempt counts towards a limit of three. After the last one the model blocks and
    // drops the wish for a tunnel, and that is what keeps it from trying again.
    void lostTunnelIsReconnectedThreeTimes()
    {
        Started h;
        h.connected();
        // Scripted after connected(), so the first "Configure" succeeds and the reconnects fail.
        h.tunnel->failures[u"Configure"_s] = u"The tunnel could not be configured."_s;
        h.tunnel->up = false;
        h.pass(1s);
        QCOMPARE(h.model->phase(), VpnPhase::reconnecting);
        h.pass(60s, 500ms);
        QCOMPARE(h.tunnel->commands.count(u"Configure"_s), 4); // the connect and three reconnects
        QCOMPARE(h.model->message(), gaveUp);
        QCOMPARE(h.model->phase(), VpnPhase::blocked);
        QVERIFY(!h.model->tunnelWanted());
        // Another 30 s show that giving up is final: the count stays at 1 + 3 = 4.
        h.pass(30s, 500ms);
        QCOMPARE(h.tunnel->commands.count(u"Configure"_s), 4);
    }

    void lostTunnelComesBack()
    {
        Started h;
        h.connected();
        h.tunnel->up = false;
        // Right after the loss the model has seen no new sample: it still looks protected and has
        // counted no attempts. The test of h.tunnel->up keeps the wait from ending there, since
        // the fake is down until the reconnect configures it.
        h.runUntil([&] { return h.model->isProtected() && h.model->reconnectAttempts() == 0 && h.tunnel->up; },
                   "reconnect", 500ms, 20s);
        QCOMPARE(h.tunnel->commands.count(u"Configure"_s), 2);
    }

    // The same loss of the tunnel as in the tests above, but flagged as the user's own doing. The
    // model must then give up its wish for a tunnel and not bring it back.
    void stoppedByTheUserOutsideTheApp()
    {
        Started h;
        h.connected();
        h.tunnel->up = false;
        // Built from the fake's current state and pushed at once, so that the model learns of the
        // stop from a flagged sample. A plain one saying the tunnel is down would start a
        // reconnect.
        TrafficSample stopped = h.tunnel->currentSample(h.clock.now());
        stopped.stoppedByUser = true;
        h.tunnel->push(stopped);
        h.settle();
        QVERIFY(!h.model->tunnelWanted());
        QCOMPARE(h.model->phase(), VpnPhase::disconnected);
        h.pass(31s, 500ms);
        QCOMPARE(h.tunnel->commands.count(u"Configure"_s), 1);
    }

    // The failure has no status, so it means "could not ask" and not "signed out". The tunnel may
    // run on for two minutes without a verified sign-in: at 100 s it is untouched, and by 140 s
    // the session has been ended.
    void unverifiedSignInEndsTheTunnelAfterTwoMinutes()
    {
        Started h;
        h.connected();
        h.account->fail(u"/v1/me"_s, u"The account service is unavailable. Check your connection and try again."_s);
        h.pass(100s, 500ms);
        QVERIFY(!h.tunnel->commands.contains(u"EndSession"_s));
        QVERIFY(h.model->tunnelWanted());
        h.pass(40s, 500ms);
        QVERIFY(h.tunnel->commands.contains(u"EndSession"_s));
        QCOMPARE(h.model->message(),
                 u"The VPN disconnected while your sign-in could not be verified. Your sign-in is saved."_s);
        QVERIFY(h.model->signedIn());
        // The assignment goes too, unlike after an ordinary disconnect; the sign-in itself is
        // kept.
        QVERIFY(!h.model->connection());
        QVERIFY(h.model->usageStale());
        QCOMPARE(h.model->phase(), VpnPhase::disconnected);
    }

    // With the kill switch closed and no tunnel, requests could not get out, so the model must not
    // send any. The sign-in then goes unverified, and 125 s take it past the two-minute limit,
    // which ends the session but keeps the user signed in.
    void killSwitchClosedMakesNoRequests()
    {
        Started h;
        h.state().killSwitch = true;
        h.state().splitProtection = true;
        // The fake is given the same flags as the model, so that the two agree while time passes.
        h.tunnel->killSwitch = true;
        h.tunnel->split = true;
        h.account->requests.clear();
        h.pass(125s, 500ms);
        QVERIFY(h.account->requests.isEmpty());
        QVERIFY(h.tunnel->commands.contains(u"EndSession"_s));
        QVERIFY(h.model->signedIn());
    }

    // A switch asks for a preview of the destination and then commits to it. A commit that is
    // answered with a refusal keeps the old location; one that gets no answer at all goes ahead,
    // since the service may have carried it out.
    void switchLocation_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("message");
        QTest::newRow("committed") << u"ok"_s << QString();
        QTest::newRow("commit out of reach") << u"unreachable"_s << QString();
        QTest::newRow("refused") << u"409"_s << u"The destination is no longer ready. Try switching again."_s;
        QTest::newRow("commit fails") << u"500"_s << u"Switching is paused."_s;
        QTest::newRow("preview never ready") << u"preview"_s << tooLong;
    }
    void switchLocation()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, message);
        Started h;
        h.connected();
        h.model->selectRegion(u"eu-central-1"_s);
        // Choosing another region while connected only marks the destination: the assignment in
        // use must survive until the switch itself.
        QVERIFY(h.model->switchSelected());
        QVERIFY(h.model->connection());
        // The harness's own handler is saved before it is replaced, so that steps the scenario
        // does not spoil get their normal answer through it.
        auto assignments = h.account->handlers.value(u"/v1/connections"_s);
        h.account->handlers[u"/v1/connections"_s] = [&h, assignments,
                                                     scenario](const RequestCall &call) -> QJsonObject {
            const QString step = call.body->value(u"switch"_s).toString();
            // A preview that stays at "preparing" for good runs into the same time limit as a
            // connect that is never authorized.
            if (step == u"preview"_s && scenario == u"preview"_s)
                return QJsonObject{{u"status"_s, u"preparing"_s}};
            if (step == u"commit"_s && scenario == u"409"_s)
                return QJsonObject{{u"status"_s, u"busy"_s}};
            if (step == u"commit"_s && scenario == u"500"_s)
                throw AccountError(u"Switching is paused."_s, 500);
            // Without a status this error means that the service was out of reach, which sets it
            // apart from the 500 above.
            if (step == u"commit"_s && scenario == u"unreachable"_s)
                throw AccountError(u"The account service is unavailable. Check your connection and try again."_s);
            return assignments(call);
        };
        h.model->switchLocation();
        h.waitIdle("switch");
        QCOMPARE(h.model->message(), message);
        if (message.isEmpty()) {
            QCOMPARE(h.model->activeRegion(), std::optional(u"eu-central-1"_s));
            QCOMPARE(h.tunnel->lastVerify, u"203.0.113.20|127.77.0.2"_s);
            QVERIFY(h.model->isProtected());
            QVERIFY(h.model->tunnelWanted());
        } else {
            // A switch that fails before or at the commit leaves the running tunnel alone: the one
            // "Configure" is that of the first connect, and the old region stays protected and
            // wanted.
            QCOMPARE(h.model->activeRegion(), std::optional(u"ap-southeast-1"_s));
            QCOMPARE(h.tunnel->commands.count(u"Configure"_s), 1);
            QCOMPARE(h.model->phase(), VpnPhase::connected);
            QVERIFY(h.model->tunnelWanted());
        }
    }

    // Until the new tunnel is up the old one runs on, here with the same address: its samples
    // prove nothing about the new tunnel, so the switch verifies only once telemetry shows the new one.
    void switchVerifiesTheNewTunnelNotTheOldOne()
    {
        Started h;
        h.connected();
        h.model->selectRegion(u"eu-central-1"_s);
        h.model->switchLocation();
        h.waitIdle("switch");
        QVERIFY(h.model->message().isEmpty());
        // Both tunnels have the same address, so the identity in the latest sample is what shows
        // that the verified tunnel is the new one.
        QCOMPARE(h.state().traffic.latest()->id, u"tunnel-2"_s);
        // If the switch had verified too early, the first sample of the new tunnel would still be
        // to come, and it would raise the generation and void the result within these five
        // seconds.
        const qint64 generation = h.state().verifyGeneration;
        h.pass(5s);
        QCOMPARE(h.state().verifyGeneration, generation);
        QVERIFY(h.model->isProtected());
        QCOMPARE(h.model->phase(), VpnPhase::connected);
    }

    // A change in the address list voids a running verification. During a switch that must lead to
    // another try, not to a failure, because a new interface may take a few seconds to settle.
    void switchRetriesAVerificationOvertakenBySamples()
    {
        Started h;
        h.connected();
        h.model->selectRegion(u"eu-central-1"_s);
        // The new tunnel's interface settles for a while: its address list changes every second.
        std::unique_ptr<ClockTimer> settling;
        int changes = 0;
        // Longer than the 1 s between changes, so a check that starts while the interface settles
        // is overtaken before it can answer.
        h.tunnel->delays[u"Verify"_s] = 3s;
        h.tunnel->onCommand = [&](const QString &command) {
            if (command != u"Configure"_s)
                return;
            settling = h.clock.startTimer(1s, [&] {
                if (++changes <= 6)
                    h.tunnel->addresses =
                        changes % 2 ? QStringList{u"127.77.0.2"_s, u"169.254.1.1"_s} : QStringList{u"127.77.0.2"_s};
            });
        };
        h.model->switchLocation();
        h.waitIdle("switch");
        QVERIFY(h.model->message().isEmpty());
        QVERIFY(h.model->isProtected());
        // One "Verify" comes from the first connect, so more than two in total means that the
        // switch needed at least two.
        QVERIFY2(h.tunnel->commands.count(u"Verify"_s) > 2,
                 qPrintable(h.tunnel->commands.join(u',') + QString::number(changes)));
    }

    // A switch keeps retrying a failing verification for 40 s, then gives up with its failure.
    void switchVerificationGivesUpAfterFortySeconds()
    {
        Started h;
        h.connected();
        h.model->selectRegion(u"eu-central-1"_s);
        const QString failure = u"The request exited through a different IP. Check the active WireGuard endpoint."_s;
        milliseconds configuredAt{};
        // The hook is set after connected() and reacts to the switch's "Configure". From that
        // moment every verification fails, while the first connect has already passed its own, and
        // the same moment starts the measured time.
        h.tunnel->onCommand = [&](const QString &command) {
            if (command != u"Configure"_s)
                return;
            configuredAt = h.clock.elapsed();
            h.tunnel->failures[u"Verify"_s] = failure;
        };
        h.model->switchLocation();
        h.waitIdle("switch");
        QCOMPARE(h.model->message(), failure);
        QVERIFY(h.tunnel->commands.count(u"Verify"_s) > 2);
        // 40 s of retries, after at most 4 s of waiting for the new tunnel's address.
        const milliseconds tried = h.clock.elapsed() - configuredAt;
        QVERIFY2(tried >= 40s && tried < 45s, qPrintable(QString::number(tried.count())));
    }

    void selectRegion_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("changes");
        QTest::newRow("disconnected") << u"idle"_s << u"eu-central-1"_s << true;
        QTest::newRow("unknown id") << u"idle"_s << u"mars-1"_s << false;
        QTest::newRow("not selectable") << u"idle"_s << u"closed-1"_s << false;
        QTest::newRow("starting") << u"idle"_s << u"starting-1"_s << true;
        QTest::newRow("kill switch on") << u"killswitch"_s << u"eu-central-1"_s << false;
        QTest::newRow("split protection on") << u"split"_s << u"eu-central-1"_s << false;
        // Here the tunnel is wanted, but the connection is a bare region set by hand. The choice
        // is refused, whereas the connected model in switchLocation() accepts it.
        QTest::newRow("wanted without switching") << u"wanted"_s << u"eu-central-1"_s << false;
        QTest::newRow("busy") << u"busy"_s << u"eu-central-1"_s << false;
    }
    // An accepted choice does three things together: it sets the region, drops the assignment made
    // for the old one and clears the old message. A refused choice does none of them, so one flag
    // serves all three checks.
    void selectRegion()
    {
        QFETCH(QString, setup);
        QFETCH(QString, id);
        QFETCH(bool, changes);
        ModelHarness h;
        h.state().killSwitch = setup == u"killswitch"_s;
        h.state().tunnelWanted = setup == u"wanted"_s;
        h.state().busy = setup == u"busy"_s;
        if (setup == u"split"_s)
            h.state().splitProtection = true;
        h.state().message = u"old"_s;
        h.state().connection = QJsonObject{{u"region"_s, u"ap-southeast-1"_s}};
        h.state().gateways.append(VpnGateway{u"eu-central-1"_s, u"Frankfurt"_s, true, std::nullopt});
        // Neither this gateway nor the next is available, but the reason decides: one that is
        // "starting" may be chosen ahead of time, one in "maintenance" may not.
        h.state().gateways.append(VpnGateway{u"closed-1"_s, u"Closed"_s, false, u"maintenance"_s});
        h.state().gateways.append(VpnGateway{u"starting-1"_s, u"Starting"_s, false, u"starting"_s});
        h.model->selectRegion(id);
        QCOMPARE(h.model->region() == id, changes);
        QCOMPARE(h.model->connection().has_value(), !changes);
        QCOMPARE(h.model->message().isEmpty(), changes);
    }

    // Ending the session at the service is a courtesy that gets two seconds. Here the answer would
    // take three, so the tunnel must be stopped without it, and the user sees no error.
    void disconnectNeverWaitsLongForTheService()
    {
        Started h;
        h.connected();
        h.account->delays[u"/v1/connections/session-1/end"_s] = 3s;
        const auto begin = h.clock.elapsed();
        // Starts at -1 so that the range check below fails if "Disconnect" is never sent.
        milliseconds stoppedAfter{-1};
        h.tunnel->onCommand = [&](const QString &command) {
            if (command == u"Disconnect"_s)
                stoppedAfter = h.clock.elapsed() - begin;
        };
        h.model->disconnect();
        h.waitIdle("disconnect");
        QVERIFY(stoppedAfter >= 2s && stoppedAfter < 2500ms);
        QCOMPARE(h.model->phase(), VpnPhase::disconnected);
        QVERIFY(!h.model->tunnelWanted());
        QVERIFY(!h.model->tunnelUp());
        QVERIFY(h.model->connection()); // kept for a restart under the kill switch
        QVERIFY(h.model->message().isEmpty());
    }

    void disconnectOutcomes_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("end request fails") << u"500"_s;
        QTest::newRow("service unreachable") << u"unreachable"_s;
        QTest::newRow("sign-in ended") << u"401"_s;
        QTest::newRow("tunnel service fails") << u"tunnel"_s;
        QTest::newRow("signed out") << u"signedout"_s;
        QTest::newRow("split protection") << u"split"_s;
    }
    // Telling the service comes first, stopping the tunnel second. A failed end request does not
    // hold up the stop, a 401 turns the disconnect into the end of the sign-in, and a failing
    // tunnel service leaves the tunnel standing.
    void disconnectOutcomes()
    {
        QFETCH(QString, scenario);
        Started h;
        h.connected();
        const QString end = u"/v1/connections/session-1/end"_s;
        if (scenario == u"500"_s)
            h.account->fail(end, u"No."_s, 500);
        if (scenario == u"unreachable"_s)
            h.account->fail(end, u"The account service is unavailable. Check your connection and try again."_s);
        if (scenario == u"401"_s)
            h.account->fail(end, u"Session ended."_s, 401);
        if (scenario == u"tunnel"_s)
            h.tunnel->failures[u"Disconnect"_s] =
                u"The tunnel service is unavailable. Repair or reinstall Kavri VPN."_s;
        if (scenario == u"signedout"_s)
            h.account->setToken({});
        if (scenario == u"split"_s)
            h.state().splitProtection = true;
        // Leaves only the commands of the disconnect itself for the checks below.
        h.tunnel->commands.clear();
        h.model->disconnect();
        h.waitIdle("disconnect");
        QVERIFY(!h.model->tunnelWanted());
        QVERIFY(!h.model->isProtected());
        // Without a token there is nobody to end the session for, so the request is skipped, not
        // sent and refused.
        QCOMPARE(h.account->count(end), scenario == u"signedout"_s ? 0 : 1);
        if (scenario == u"401"_s) {
            // A 401 ends the whole session with "EndSession", which takes the place of
            // "Disconnect".
            QVERIFY(!h.tunnel->commands.contains(u"Disconnect"_s));
            QVERIFY(h.tunnel->commands.contains(u"EndSession"_s));
            QVERIFY(!h.model->signedIn());
        } else if (scenario == u"tunnel"_s) {
            // The tunnel may still be running, so the phase must not claim otherwise. The
            // verification is cleared all the same, and so the model no longer reports protection.
            QCOMPARE(h.model->phase(), VpnPhase::connected);
            QVERIFY(!h.model->verifiedAt().isValid());
            QCOMPARE(h.model->message(), u"The tunnel service is unavailable. Repair or reinstall Kavri VPN."_s);
        } else {
            QVERIFY(h.tunnel->commands.contains(u"Disconnect"_s));
            QCOMPARE(h.model->phase(), VpnPhase::disconnected);
            QVERIFY(h.model->message().isEmpty());
            // The split state is read again after the stop only when split protection was on.
            QCOMPARE(h.tunnel->commands.contains(u"SplitStatus"_s), scenario == u"split"_s);
        }
    }

    void revokeThisDeviceWhileConnected()
    {
        Started h;
        h.connected();
        // The list of devices changes inside the DELETE, so the refresh that follows the removal
        // already finds this device revoked. That confirmation is what gives "has been removed" in
        // place of "is being removed".
        h.account->handlers[u"/v1/devices/device-1"_s] = [&h](const RequestCall &call) {
            h.account->handlers[u"/v1/devices"_s] = [](const RequestCall &) {
                return QJsonObject{
                    {u"devices"_s,
                     QJsonArray{
                         QJsonObject{{u"id"_s, u"device-1"_s}, {u"public_key"_s, u"key-1"_s}, {u"revoked_at"_s, 5}}}}};
            };
            Q_ASSERT(call.method == u"DELETE"_s && !call.body);
            return QJsonObject();
        };
        h.model->revoke(u"device-1"_s);
        h.waitIdle("revoke");
        QCOMPARE(h.model->phase(), VpnPhase::blocked);
        QVERIFY(!h.model->tunnelWanted());
        QVERIFY(!h.model->isProtected());
        QCOMPARE(h.model->accessIssue(), std::optional(VpnAccessIssue::removed));
        QCOMPARE(h.model->message(), u"This device has been removed. Disconnect to end the VPN session."_s);
        QVERIFY(h.tunnel->up); // the user disconnects
    }

    void revokeThisDeviceBeforeTheServiceReportsIt()
    {
        Started h;
        h.connected();
        // Protection ends with the accepted removal and does not wait for the device list to
        // confirm it.
        h.model->revoke(u"device-1"_s);
        h.waitIdle("revoke");
        // The refresh still lists the device as registered: the removal is on its way.
        QCOMPARE(h.model->message(), u"Device access is being removed. Disconnect to end the VPN session."_s);
        QCOMPARE(h.model->phase(), VpnPhase::blocked);
        QVERIFY(!h.model->verifiedAt().isValid());
        QVERIFY(!h.model->tunnelWanted());
    }

    // Removing some other device says nothing about this tunnel, so the generation must not move:
    // a new one would void a good verification.
    void revokeAnotherDevice()
    {
        Started h;
        h.connected();
        const qint64 generation = h.model->verifyGeneration();
        h.model->revoke(u"device-9"_s);
        h.waitIdle("revoke");
        QVERIFY(h.model->isProtected());
        QVERIFY(h.model->tunnelWanted());
        QCOMPARE(h.model->verifyGeneration(), generation);
        QCOMPARE(h.account->count(u"/v1/devices/device-9"_s), 1);

        // A refused removal shows the service's own message.
        h.account->fail(u"/v1/devices/device-8"_s, u"Not yours."_s, 404);
        h.model->revoke(u"device-8"_s);
        h.waitIdle("revoke");
        QCOMPARE(h.model->message(), u"Not yours."_s);
    }

    // The generation still moves, which voids a verification that might be under way. There is no
    // tunnel to end, so no advice to disconnect appears.
    void revokeThisDeviceWhileDisconnected()
    {
        Started h;
        const qint64 generation = h.model->verifyGeneration();
        h.model->revoke(u"device-1"_s);
        h.waitIdle("revoke");
        QCOMPARE(h.model->verifyGeneration(), generation + 1);
        QVERIFY(h.model->message().isEmpty());
        QCOMPARE(h.model->phase(), VpnPhase::disconnected);
    }

    // ---- lifetime ----
    void disposeMidFlow_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<bool>("deleteModel");
        QTest::newRow("connect polling, disposed") << u"poll"_s << false;
        QTest::newRow("connect polling, deleted") << u"poll"_s << true;
        QTest::newRow("connect configuring, deleted") << u"configure"_s << true;
        QTest::newRow("connect verifying, deleted") << u"verify"_s << true;
        QTest::newRow("configure failing after delete") << u"configurefails"_s << true;
        QTest::newRow("reconnect, deleted") << u"reconnect"_s << true;
        QTest::newRow("refresh, deleted") << u"refresh"_s << true;
        QTest::newRow("disconnect courtesy, deleted") << u"disconnect"_s << true;
        QTest::newRow("sign-out, deleted") << u"signout"_s << true;
        QTest::newRow("switch, deleted") << u"switch"_s << true;
        QTest::newRow("sign-in, deleted") << u"signin"_s << true;
        QTest::newRow("kill switch change, deleted") << u"killswitch"_s << true;
    }
    // Stops each flow at a pending step, disposes of the model and lets time run on. Any step that
    // resumes afterwards must notice that the model is gone: it may not notify, start a timer or
    // touch freed memory.
    void disposeMidFlow()
    {
        QFETCH(QString, flow);
        QFETCH(bool, deleteModel);
        Started h;
        if (flow == u"poll"_s) {
            // The assignment stays pending, so after 10 s the connect is asleep between two
            // requests.
            h.account->handlers[u"/v1/connections"_s] = [&h](const RequestCall &) {
                return h.assignment(u"pending"_s);
            };
            h.model->connect();
            h.pass(10s);
        } else if (flow == u"configure"_s || flow == u"verify"_s || flow == u"configurefails"_s) {
            // The delay of 5 s outlasts the 2 s that pass below, so the chosen command is still
            // unanswered at the disposal. In "configurefails" the answer that comes later is an
            // error, which takes the other way out of the flow.
            h.tunnel->delays[flow == u"verify"_s ? u"Verify"_s : u"Configure"_s] = 5s;
            if (flow == u"configurefails"_s)
                h.tunnel->failures[u"Configure"_s] =
                    u"The tunnel service did not respond. Check the connection before retrying."_s;
            h.model->connect();
            h.pass(2s);
        } else if (flow == u"reconnect"_s) {
            h.connected();
            h.tunnel->delays[u"Configure"_s] = 5s;
            h.tunnel->up = false;
            // The phase alone would also match the pause between two attempts; with busy() as
            // well, an attempt is under way and held by the delayed "Configure".
            h.runUntil([&] { return h.model->phase() == VpnPhase::reconnecting && h.model->busy(); }, "reconnect",
                       500ms, 30s);
        } else if (flow == u"refresh"_s) {
            h.account->delays[u"/v1/usage"_s] = 5s;
            h.model->checkProtection();
            h.pass(1s);
        } else if (flow == u"disconnect"_s) {
            h.connected();
            // The delay exceeds the two seconds a disconnect waits, and only half a second passes,
            // so the model is caught during that wait.
            h.account->delays[u"/v1/connections/session-1/end"_s] = 5s;
            h.model->disconnect();
            h.pass(500ms);
        } else if (flow == u"signout"_s) {
            h.connected();
            h.tunnel->delays[u"EndSession"_s] = 5s;
            h.model->signOut();
            h.pass(1s);
        } else if (flow == u"signin"_s) {
            h.account->delays[u"/v1/auth/otp/verify"_s] = 5s;
            h.model->signIn(u"123456"_s);
            h.pass(1s);
        } else if (flow == u"killswitch"_s) {
            h.state().killSwitch = true;
            h.tunnel->delays[u"DisableKillSwitch"_s] = 5s;
            h.model->changeKillSwitch(false);
            h.pass(1s);
        } else if (flow == u"switch"_s) {
            h.connected();
            h.model->selectRegion(u"eu-central-1"_s);
            h.tunnel->delays[u"Verify"_s] = 5s;
            h.model->switchLocation();
            // The second "Configure" is the one of the switch, so the model is caught with the new
            // tunnel being brought up and its verification still to be answered.
            h.runUntil([&] { return h.tunnel->commands.count(u"Configure"_s) == 2; }, "switching", 500ms, 30s);
        }
        // Proves that the flow is really in progress. A refresh runs without raising busy(), so it
        // is excepted.
        QVERIFY(h.model->busy() || flow == u"refresh"_s);
        h.model->dispose();
        // dispose() has to stop the model's own timers at once, not when the object is destroyed;
        // the rows that keep the model depend on it.
        QCOMPARE(h.clock.activeTimers(), 1); // only the test's pump is left
        // Counted after dispose(), so that a notification sent by any step resuming later shows up
        // as a difference.
        const int notifications = h.notifications;
        if (deleteModel) {
            // h.tunnel is cleared together with the model, so that the time passing below does not
            // go through it.
            h.model.reset();
            h.tunnel = nullptr;
        }
        h.pass(200s, 1s); // every pending step resumes and finds the model gone
        // No sleep left means that the interrupted flows ran to their end and are not left
        // suspended.
        QCOMPARE(h.clock.pendingSleeps(), 0);
        QCOMPARE(h.notifications, notifications);
    }
};

QTEST_GUILESS_MAIN(VpnModelConnectionTest)
#include "vpn_model_connection_test.moc"
