// The session model among the real development services, on the virtual clock.
#include "await.h"
#include "core/errors.h"
#include "model_world.h"
#include "temp_folder.h"
#include "vpn_model/leak_check.h"

#include <QJsonArray>
#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The account most tests sign in with. Kept in one place so that the device registered by the
// helper below belongs to the same user as the model.
const QString email = u"new.user@example.test"_s;

// Counts the entries of the service's request log that carry this operation name. The log grows
// until it is cleared, so a test that wants an exact count for one step clears it first.
int countOf(const QJsonArray &requests, const QString &operation)
{
    return int(std::count_if(requests.begin(), requests.end(), [&operation](const QJsonValue &entry) {
        return entry.toObject().value(u"operation"_s).toString() == operation;
    }));
}

// Another device of the same account, registered by its own session; its id.
QString registerAnotherDevice(ModelWorld &w)
{
    // Signing in directly at the service leaves the model's own session and saved state untouched,
    // and the model learns of the new device only when it refreshes.
    const QString otherSession = w.service.signIn(email);
    // The key is 32 equal bytes in Base64, the length of a WireGuard public key.
    const RawAnswer registered = w.service.send(
        u"POST"_s, u"/v1/devices"_s,
        QJsonObject{{u"public_key"_s, QString::fromLatin1(QByteArray(32, 'o').toBase64())}, {u"name"_s, u"laptop"_s}},
        otherSession);
    return registered.json().value(u"device"_s).toObject().value(u"id"_s).toString();
}

// Builds a scenario in which one endpoint answers with an error. For usage, 503 and a text it
// gives {"endpoints":{"usage":{"status":503,"error":"..."}}}, and the model is expected to show
// that text as its message.
QJsonObject failing(const QString &operation, int status, const QString &error)
{
    return QJsonObject{
        {u"endpoints"_s, QJsonObject{{operation, QJsonObject{{u"status"_s, status}, {u"error"_s, error}}}}}};
}

} // namespace

// Every test builds its own world, so services, saved state and virtual time start fresh and the
// tests can run in any order. A slot ending in _data supplies the rows for the test of the same
// name.
class VpnModelWorldTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newUserFromNoSessionToProtectedAndOut()
    {
        ModelWorld w;
        w.start();
        QVERIFY(!w.model->signedIn());
        // Without a saved session the start must not contact the account service at all.
        QCOMPARE(w.service.requests().size(), 0);

        // The spaces around the address check that the model trims it before it is stored and
        // sent.
        w.model->sendCode(u"  "_s + email + u" "_s);
        w.waitIdle("code request");
        QCOMPARE(w.model->email(), email);
        QVERIFY(!w.model->challengeId().isEmpty());
        QCOMPARE(w.model->resendSeconds(), 60);

        // A wrong code leaves the challenge in place, so the user can try again without asking for
        // another code. The sign-in below relies on that.
        w.model->signIn(u"000000"_s);
        w.waitIdle("wrong code");
        QVERIFY(!w.model->message().isEmpty());
        QVERIFY(!w.model->signedIn());
        QVERIFY(!w.model->challengeId().isEmpty());

        // The right code is read from the service itself, which issued it for this address. The
        // empty message afterwards shows that the error of the wrong code was cleared.
        w.model->signIn(w.service.codeFor(email));
        w.waitIdle("sign-in");
        QVERIFY2(w.model->message().isEmpty(), qPrintable(w.model->message()));
        QVERIFY(w.model->signedIn());
        QCOMPARE(w.model->account()->value(u"email"_s).toString(), email);
        QVERIFY(w.model->publicKey());
        QVERIFY(!w.model->usageStale());
        QCOMPARE(w.model->gateways().size(), 4);

        w.connect();
        QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
        QCOMPARE(w.model->phase(), VpnPhase::connected);
        QVERIFY(w.model->deviceId());
        QCOMPARE(w.model->connection()->value(u"endpoint"_s).toString(), u"203.0.113.10:51820"_s);
        QVERIFY(w.tunnelWorld.state().value(u"up"_s).toBool() || w.model->tunnelUp());

        // A restarted client finds its saved session and the running tunnel.
        w.makeModel();
        w.start();
        // A running tunnel alone does not count as protection. The new model has to verify it
        // first, which takes virtual time, hence the wait.
        w.runUntil([&] { return w.model->isProtected(); }, "verified after restart", 30s);
        QVERIFY(w.model->signedIn());
        QVERIFY(w.model->connection());

        w.model->signOut();
        w.waitIdle("sign-out");
        QVERIFY2(w.model->message().isEmpty(), qPrintable(w.model->message()));
        QVERIFY(!w.model->signedIn());
        QVERIFY(!w.model->tunnelUp());
        QCOMPARE(w.model->phase(), VpnPhase::disconnected);
        // Signing out must also reach the service, and exactly once, besides clearing the local
        // state.
        QCOMPARE(countOf(w.service.requests(), u"logout"_s), 1);

        // Nothing of the session is left for the next start.
        w.makeModel();
        w.start();
        QVERIFY(!w.model->signedIn());
    }

    void startupAndRefresh()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        w.service.clearRequests();

        // The second call starts while the first is in flight and joins it, so the two tasks share
        // one request for the account. Both are kept in variables until they are ready.
        auto first = w.model->refresh();
        auto second = w.model->refresh();
        w.runUntil([&] { return first.isReady() && second.isReady(); }, "refreshes");
        QCOMPARE(countOf(w.service.requests(), u"me"_s), 1);

        // When usage cannot be read, the model keeps the figures of the earlier refresh, marks
        // them stale and shows the service's text.
        w.service.scenario(failing(u"usage"_s, 503, u"Usage is being counted."_s));
        awaitTask(runRefresh(w));
        QVERIFY(w.model->usage());
        QVERIFY(w.model->usageStale());
        QCOMPARE(w.model->message(), u"Usage is being counted."_s);

        // The service now refuses the session. Unlike the failed usage request, this must sign the
        // user out and explain why.
        w.service.scenario(QJsonObject{{u"reset"_s, true}, {u"end_sessions"_s, true}});
        w.model->refreshAccess();
        w.waitIdle("refresh with an ended session");
        QVERIFY(!w.model->signedIn());
        QCOMPARE(w.model->message(), u"Your sign-in ended. Sign in again to use Kavri VPN."_s);
    }

    void signOutDuringTheUpkeepsRefresh()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        // The upkeep's "/v1/me" is answered (for the first user) only after the next user signed in.
        w.service.scenario(
            QJsonObject{{u"endpoints"_s, QJsonObject{{u"me"_s, QJsonObject{{u"delay_ms"_s, 2000}, {u"times"_s, 1}}}}}});
        // The upkeep is started by the passing of virtual time, so the world runs until it is
        // under way. Signing out before that would not test the overlap.
        w.runUntil([&] { return w.model->maintaining(); }, "the upkeep", 20s);
        w.model->signOut();
        w.waitIdle("sign-out");
        QVERIFY(!w.model->signedIn());
        const QString next = u"next.user@example.test"_s;
        w.signIn(next);
        // The late answer has to arrive before the checks below mean anything. If it were applied
        // to the current session, the account would show the first user's address.
        w.runUntil([&] { return !w.model->maintaining(); }, "the old upkeep's end");
        QVERIFY2(w.model->message().isEmpty(), qPrintable(w.model->message()));
        QVERIFY(w.model->signedIn());
        QVERIFY(w.model->account());
        QCOMPARE(w.model->account()->value(u"email"_s).toString(), next);
    }

    void sessionEndInTheMiddleOfAnAction()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        // The sessions end after the model signed in, so it still believes in its session and
        // finds out from a refused request in the middle of the connect.
        w.service.scenario(QJsonObject{{u"end_sessions"_s, true}});
        w.connect();
        QVERIFY(!w.model->signedIn());
        QVERIFY(!w.model->account());
        QCOMPARE(w.model->phase(), VpnPhase::disconnected);
        QVERIFY(!w.model->endingSession()); // "EndSession" was confirmed
        // The saved sign-in is gone too.
        w.makeModel();
        w.start();
        QVERIFY(!w.model->signedIn());
    }

    void killSwitchAndSelections()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        // The optional holds false, not nothing: the state was read from the service and the
        // switch is off.
        QCOMPARE(w.model->killSwitch(), std::optional(false));
        // No connection has been made in this test, so the request is refused with a message.
        w.model->changeKillSwitch(true);
        w.waitIdle("kill switch");
        QCOMPARE(w.model->message(), u"Connect and wait for VPN verification before enabling the kill switch."_s);

        // The service keeps the switch on when asked to turn it off.
        w.tunnelWorld.plant(u"fault-DisableKillSwitch"_s, "answer\non");
        w.model->changeKillSwitch(false);
        w.waitIdle("kill switch");
        QCOMPARE(w.model->killSwitch(), std::optional(true));
        QVERIFY(w.model->message().isEmpty());
        // The fault changed just the answer; the switch itself was never turned on. A fresh
        // reading therefore gives false again.
        w.tunnelWorld.remove(u"fault-DisableKillSwitch"_s);
        awaitTask(runReadKillSwitch(w));
        QCOMPARE(w.model->killSwitch(), std::optional(false));

        w.model->saveBypass(u"192.0.2.0/24 198.51.100.7"_s);
        w.waitIdle("bypass");
        QCOMPARE(w.model->bypassNetworks(), (QStringList{u"192.0.2.0/24"_s, u"198.51.100.7/32"_s}));
        // This range covers the VPN's own addresses. Letting it bypass the tunnel would send the
        // tunnel's own traffic around it, so it is refused.
        w.model->saveBypass(u"10.77.0.0/16"_s);
        w.waitIdle("bypass");
        QCOMPARE(w.model->message(), u"Kavri VPN\u2019s DNS servers and tunnel subnet cannot bypass the VPN."_s);

        QCOMPARE(w.model->appRouting(), AppRoutingState::ready);
        // An empty text clears the list. The restarted client below must read back this emptiness
        // and not the two networks saved before.
        w.model->saveBypass(QString());
        w.waitIdle("bypass");
        // The accented letter and the space are there to show that paths survive encoding, storing
        // and reading back unchanged.
        const AppSplitSettings selection(true, {u"/usr/bin/caf\u00e9"_s, u"/opt/Tool Box/tool"_s});
        awaitTask(runSaveAppSplit(w, selection));

        // A restarted client reads both selections back; the stored form is byte for byte ours.
        w.makeModel();
        w.start();
        QCOMPARE(w.model->appSplit(), selection);
        QVERIFY(w.model->bypassNetworks().isEmpty());
        // A second client on the same platform reads the storage directly, so the comparison does
        // not depend on the model's own decoding.
        AccountClient storage(w.platform(), w.service.origin());
        const QJsonObject stored = awaitTask(storage.store(u"LoadApplications"_s));
        QCOMPARE(stored.value(u"selection"_s).toString(), selection.encode());
        // The encoded form is Base64 over compact UTF-8 JSON, with "enabled" before "paths".
        // Changing the order, spacing or escaping would break this comparison and the stored form
        // with it.
        QCOMPARE(QByteArray::fromBase64(selection.encode().toLatin1()),
                 QByteArray(R"({"enabled":true,"paths":["/usr/bin/café","/opt/Tool Box/tool"]})"));
    }

    // The lists in "passed" and "seen" hold four entries in the order of the rows: IPv4 exit,
    // IPv6, DNS, kill switch. The arguments decide the DNS row, the flag the last one.
    void leakCheck_data()
    {
        QTest::addColumn<QStringList>("accountServiceArguments");
        QTest::addColumn<bool>("killSwitch");
        QTest::addColumn<QList<bool>>("passed");
        QTest::addColumn<QStringList>("seen");
        const QString gateway = u"203.0.113.10"_s;
        QTest::newRow("the tunnel names its resolver")
            << QStringList{u"--dns"_s, u"192.0.2.53"_s} << true << QList<bool>{true, true, true, true}
            << QStringList{u"Left through the gateway as "_s + gateway, u"Blocked: no IPv6 connection could be made"_s,
                           u"Resolved through the gateway ("_s + gateway + u')', u"On"_s};
        // Without a resolver of the tunnel's the simulated device keeps asking its own.
        QTest::newRow("no resolver, kill switch off")
            << QStringList{} << false << QList<bool>{true, true, false, false}
            << QStringList{u"Left through the gateway as "_s + gateway, u"Blocked: no IPv6 connection could be made"_s,
                           u"Resolved by 127.0.0.1, not through the gateway ("_s + gateway + u')',
                           u"Off: traffic leaves unprotected if the tunnel drops"_s};
    }

    void leakCheck()
    {
        QFETCH(QStringList, accountServiceArguments);
        QFETCH(bool, killSwitch);
        // Declared before the world so that it outlives the model, whose signal handler writes to
        // it by reference.
        QList<int> shown; // the rows on show at each change
        ModelWorld::Setup setup;
        setup.accountServiceArguments = accountServiceArguments;
        ModelWorld w(setup);
        w.start();
        w.signIn(email);
        // Without a protected connection there is nothing to check, and a direct caller gets this
        // as an exception.
        QVERIFY_THROWS_EXCEPTION(AccountError, awaitTask(w.model->checkLeaks()));
        w.connect();
        QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
        // The switch can be turned on only once the connection is verified, so this has to come
        // after the check for protection.
        if (killSwitch) {
            w.model->changeKillSwitch(true);
            w.waitIdle("kill switch");
        }

        // Asked as a caller does: the rows come back.
        const QList<LeakRow> rows = awaitTask(w.model->checkLeaks(), "leak check");
        QCOMPARE(w.model->leakRows(), rows);
        QStringList names;
        QList<bool> passed;
        QStringList seen;
        for (const LeakRow &row : rows) {
            names << row.name;
            passed << row.passed;
            seen << row.seen;
        }
        // The order is part of what is promised; the lists of the data rows are matched by
        // position.
        QCOMPARE(names, (QStringList{u"IPv4 exit"_s, u"IPv6"_s, u"DNS"_s, u"Kill switch"_s}));
        QTEST(seen, "seen");
        QTEST(passed, "passed");

        // Started from the page: the same rows, shown one after another.
        QObject::connect(w.model.get(), &VpnModel::changed, w.model.get(),
                         [&] { shown.append(int(w.model->leakRows().size())); });
        w.model->startLeakCheck();
        // The check is already running when the call returns, and a second one cannot be started
        // beside it.
        QVERIFY(w.model->leakChecking() && !w.model->canCheckLeaks());
        // Runs the real event loop until the check ends; virtual time is not advanced here.
        QTRY_VERIFY(!w.model->leakChecking());
        QVERIFY2(w.model->message().isEmpty(), qPrintable(w.model->message()));
        QCOMPARE(w.model->leakRows().size(), rows.size());
        // A count of 0 shows that the four rows of the first check were cleared at the start, and
        // 1 to 4 that they appeared singly. Repeated signals with the same count do no harm.
        for (int count = 0; count <= 4; ++count)
            QVERIFY2(shown.contains(count), qPrintable(u"never showed %1 rows"_s.arg(count)));
        QVERIFY(w.model->canCheckLeaks());

        // The rows belong to the tunnel they checked.
        w.model->disconnect();
        w.waitIdle("disconnect");
        QVERIFY(w.model->leakRows().isEmpty());
    }

    void connectWithAnAppBypassed()
    {
        ModelWorld w;
        const TempFolder programs;
        const QString browser = programs.file(u"browser"_s);
        w.start();
        w.signIn(email);
        // Saved before connecting, because the profile that names the bypassed programs is written
        // during the connect.
        awaitTask(runSaveAppSplit(w, AppSplitSettings(true, {browser})));
        QVERIFY(w.model->useAppBypass());

        w.connect();
        QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
        // The same state reads "ready" in the test without a connection; it becomes "active" once
        // a tunnel with a selection is up.
        QCOMPARE(w.model->appRouting(), AppRoutingState::active);
        QCOMPARE(w.model->splitProtection(), std::optional(true));
        // The storage helper's profile named the program, and the service took it.
        const QJsonObject profile = w.tunnelWorld.state().value(u"profile"_s).toObject();
        QCOMPARE(profile.value(u"bypassApps"_s).toVariant().toStringList(), QStringList{browser});
    }

    void assignmentPolling_data()
    {
        QTest::addColumn<int>("polls");
        QTest::addColumn<QString>("message");
        QTest::newRow("authorised after 60 s") << 20 << QString();
        // A thousand pending answers 3 s apart would take 3000 s, so the model's own time limit
        // ends the attempt first.
        QTest::newRow("never") << 1000 << u"The connection is taking too long. Try again or choose another location."_s;
    }
    void assignmentPolling()
    {
        QFETCH(int, polls);
        QFETCH(QString, message);
        ModelWorld w;
        w.start();
        w.signIn(email);
        w.service.scenario(QJsonObject{{u"assignment_polls"_s, polls}});
        // Virtual time, so minutes of polling pass quickly and the measured duration does not
        // depend on the machine's speed.
        const milliseconds begin = w.clock.elapsed();
        w.connect();
        QCOMPARE(w.model->message(), message);
        // The expected message doubles as the expected outcome: an empty one stands for a connect
        // that succeeds.
        QCOMPARE(w.model->isProtected(), message.isEmpty());
        const milliseconds took = w.clock.elapsed() - begin;
        const int asked = countOf(w.service.requests(), u"connect"_s);
        if (message.isEmpty()) {
            QCOMPARE(asked, 21); // every 3 s, 60 s of pending answers
            QVERIFY(took >= 60s);
        } else {
            // Asking at 0, 3, 6 and so on up to 123 s makes 42 requests before 125 s. More than
            // that would mean the model polls faster than every 3 s.
            QVERIFY(took >= 125s && asked <= 42);
        }
    }

    // "echo" steers what the simulated address service answers, and "interfaces" the addresses the
    // device reports. A row spoils one of the two and leaves the other usable, so its message can
    // be traced to one cause.
    void egressCheckFailures_data()
    {
        QTest::addColumn<QStringList>("echo");
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QString>("message");
        QTest::newRow("another exit")
            << QStringList{u"--body"_s, u"198.51.100.9"_s} << QStringList{u"127.77.0.2"_s}
            << u"The request exited through a different IP. Check the active WireGuard endpoint."_s;
        QTest::newRow("not an address") << QStringList{u"--body"_s, u"hello"_s} << QStringList{u"127.77.0.2"_s}
                                        << u"The AWS public IP check returned an unexpected response."_s;
        // A failing status is treated like an unreadable body: neither tells the exit address, so
        // both give the same message.
        QTest::newRow("status") << QStringList{u"--status"_s, u"503"_s} << QStringList{u"127.77.0.2"_s}
                                << u"The AWS public IP check returned an unexpected response."_s;
        // The echo service works normally here; the tunnel's address is missing from the reported
        // ones.
        QTest::newRow("no adapter") << QStringList() << QStringList{u"192.0.2.1"_s}
                                    << u"The VPN adapter is unavailable. Disconnect and try connecting again."_s;
    }
    void egressCheckFailures()
    {
        QFETCH(QStringList, echo);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, message);
        ModelWorld::Setup setup;
        // The setup has to be filled before the world is built from it.
        setup.echoArguments = echo;
        setup.interfaceAddresses = interfaces;
        ModelWorld w(setup);
        w.start();
        w.signIn(email);
        w.connect();
        QCOMPARE(w.model->message(), message);
        QVERIFY(!w.model->isProtected());
        // The wish for a tunnel is withdrawn as well. Were it still set, the upkeep would try to
        // bring the tunnel back.
        QVERIFY(!w.model->tunnelWanted());
        // The tunnel that came up for the failed connect was taken down again.
        QCOMPARE(w.model->phase(), VpnPhase::disconnected);
        QVERIFY(!w.model->tunnelUp());
    }

    void upkeep()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        w.connect();
        QVERIFY(w.model->isProtected());

        // Protected for as long as verifications keep succeeding.
        w.pass(50s);
        QVERIFY(w.model->isProtected());

        // The tunnel is lost while wanted: it comes back by itself.
        w.simulate(u"tunnel-lost"_s);
        w.runUntil([&] { return w.model->phase() == VpnPhase::reconnecting; }, "reconnecting", 5s);
        w.runUntil([&] { return w.model->isProtected(); }, "reconnected", 40s);
        // A successful reconnect sets the counter back to zero, so the next loss again gets its
        // full three tries.
        QCOMPARE(w.model->reconnectAttempts(), 0);

        // Lost again, and it cannot be restarted: three tries, then the user is told.
        w.tunnelWorld.plant(u"fault-Configure"_s, "fail\nThe tunnel could not start.");
        w.simulate(u"tunnel-lost"_s);
        w.runUntil(
            [&] {
                return w.model->message() == u"The VPN could not reconnect. Check your access and try Connect again."_s;
            },
            "giving up", 90s);
        // Giving up ends in the blocked phase, not the disconnected one, and withdraws the wish
        // for a tunnel, which stops further tries. The counter keeps the number of tries made.
        QCOMPARE(w.model->phase(), VpnPhase::blocked);
        QVERIFY(!w.model->tunnelWanted());
        QCOMPARE(w.model->reconnectAttempts(), 3);
    }

    void quietTelemetry()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        w.connect();
        QVERIFY(w.model->isProtected());
        // The telemetry program stops writing: protection lapses 4 s after the last sample.
        w.tunnelWorld.plant(u"telemetry-fault"_s, "silence");
        // The clock runs until the model notices the silence. The limit of 10 s is the upper bound
        // for that; the last line of the test checks the lower one.
        w.runUntil([&] { return !w.model->telemetryAvailable(); }, "quiet telemetry", 10s);
        QVERIFY(!w.model->isProtected());
        QCOMPARE(w.model->phase(), VpnPhase::blocked);
        QVERIFY(w.clock.now() >= w.model->lastSampleAt().addSecs(4));
    }

    void stoppedByTheUser()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        w.connect();
        // Unlike "tunnel-lost", this reports that the user ended the tunnel, so the model must
        // accept it and not reconnect.
        w.simulate(u"stopped-by-user"_s);
        w.runUntil([&] { return w.model->phase() == VpnPhase::disconnected; }, "stopped", 5s);
        QVERIFY(!w.model->tunnelWanted());
        // Gives the upkeep time to run, so a wrongly started reconnect would show in the checks
        // below.
        w.pass(35s);
        QVERIFY(!w.model->tunnelUp());
        QCOMPARE(w.model->phase(), VpnPhase::disconnected);
    }

    void unverifiedSignInEndsTheTunnel()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        w.connect();
        // A 502 says nothing about the session itself, so the model may not sign the user out. It
        // can just not confirm the sign-in while this lasts.
        w.service.scenario(failing(u"me"_s, 502, u"The account service is resting."_s));
        // Still inside the two minutes, so the tunnel has to stay. The further 60 s allowed below
        // reach to 160 s and cover the moment the limit passes.
        w.pass(100s);
        QVERIFY(w.model->tunnelWanted());
        // Two minutes after the last confirmed sign-in (which came before the outage began).
        w.runUntil([&] { return w.model->phase() == VpnPhase::disconnected && !w.model->maintaining(); },
                   "tunnel ended", 60s);
        QVERIFY(!w.model->tunnelUp());
        // The end of the tunnel session was confirmed, so no retry is pending.
        QVERIFY(!w.model->endingSession());
        QCOMPARE(w.model->message(),
                 u"The VPN disconnected while your sign-in could not be verified. Your sign-in is saved."_s);
        QVERIFY(w.model->signedIn());
        QCOMPARE(w.model->phase(), VpnPhase::disconnected);
    }

    // The three rows cover a switch that goes through, one refused at the commit because the
    // answer is still "pending", and one that fails before that, at the preview.
    void switchLocation_data()
    {
        QTest::addColumn<QJsonObject>("scenario");
        QTest::addColumn<QString>("message");
        QTest::newRow("committed") << QJsonObject() << QString();
        QTest::newRow("refused")
            << QJsonObject{{u"endpoints"_s,
                            QJsonObject{{u"switch_commit"_s, QJsonObject{{u"body"_s, u"{\"status\":\"pending\"}"_s}}}}}}
            << u"The destination is no longer ready. Try switching again."_s;
        QTest::newRow("preview fails") << failing(u"switch_preview"_s, 409, u"Frankfurt is full."_s)
                                       << u"Frankfurt is full."_s;
    }
    void switchLocation()
    {
        QFETCH(QJsonObject, scenario);
        QFETCH(QString, message);
        ModelWorld w;
        w.start();
        w.signIn(email);
        w.connect();
        w.model->selectRegion(u"eu-central-1"_s);
        // The selected region differs from the one in use, and that is what makes a switch
        // possible.
        QVERIFY(w.model->switchSelected());
        if (!scenario.isEmpty())
            w.service.scenario(scenario);
        w.model->switchLocation();
        w.waitIdle("switch");
        QCOMPARE(w.model->message(), message);
        QVERIFY(w.model->tunnelWanted());
        // Needed in the failing rows too: a switch that does not go through must leave the user
        // protected by the old gateway.
        w.runUntil([&] { return w.model->isProtected(); }, "protected", 20s);
        QCOMPARE(w.model->activeRegion(), std::optional(message.isEmpty() ? u"eu-central-1"_s : u"ap-southeast-1"_s));
        QCOMPARE(w.model->connection()->value(u"endpoint"_s).toString(),
                 message.isEmpty() ? u"203.0.113.20:51820"_s : u"203.0.113.10:51820"_s);
    }

    void disconnectWithTheServiceUnreachable()
    {
        ModelWorld::Setup setup;
        // A short limit for a missing answer keeps the wait for the silent endpoint below small.
        setup.accountLimits.head = 1s;
        ModelWorld w(setup);
        w.start();
        w.signIn(email);
        w.connect();
        w.service.scenario(
            QJsonObject{{u"endpoints"_s, QJsonObject{{u"end_connection"_s, QJsonObject{{u"silent"_s, true}}}}}});
        const milliseconds begin = w.clock.elapsed();
        w.model->disconnect();
        w.waitIdle("disconnect");
        // The lower bound is twice the 1 s limit, which shows that the model did wait for the
        // service before finishing. The silence must neither keep the tunnel up nor leave a
        // message.
        QVERIFY(w.clock.elapsed() - begin >= 2s);
        QVERIFY(!w.model->tunnelUp());
        QCOMPARE(w.model->phase(), VpnPhase::disconnected);
        QVERIFY(w.model->message().isEmpty());
        // The simulated service is asked as well, since the model's own view could be wrong.
        QVERIFY(!w.tunnelWorld.state().value(u"up"_s).toBool());
    }

    void removeDevices()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        w.connect();
        const QString other = registerAnotherDevice(w);
        QVERIFY(!other.isEmpty());
        // A refresh the upkeep started before the registration may be the one joined: read once more.
        for (int read = 0; read < 3 && w.model->devices().size() < 2; ++read)
            awaitTask(runRefresh(w));
        QCOMPARE(w.model->devices().size(), 2);

        // Removing a different device of the account must not touch this one's tunnel.
        w.model->revoke(other);
        w.waitIdle("remove the other device");
        QVERIFY(w.model->isProtected());
        QVERIFY(w.model->message().isEmpty());

        // The id is present because the connect registered this device. Losing access withdraws
        // the wish for a tunnel but leaves the phase blocked until the user disconnects.
        w.model->revoke(*w.model->deviceId());
        w.waitIdle("remove this device");
        QCOMPARE(w.model->phase(), VpnPhase::blocked);
        QVERIFY(!w.model->tunnelWanted());
        QVERIFY(!w.model->isProtected());
        QCOMPARE(w.model->accessIssue(), std::optional(VpnAccessIssue::removed));
        QVERIFY(w.model->message().contains(u"Disconnect to end the VPN session."_s));
        // An explicit disconnect is the way out of the blocked phase.
        w.model->disconnect();
        w.waitIdle("disconnect");
        QCOMPARE(w.model->phase(), VpnPhase::disconnected);
    }

    void removalIsReadAfterItWasMade()
    {
        ModelWorld w;
        w.start();
        w.signIn(email);
        const QString other = registerAnotherDevice(w);
        // A refresh in flight has read the device list before the removal.
        w.service.scenario(QJsonObject{
            {u"endpoints"_s, QJsonObject{{u"usage"_s, QJsonObject{{u"delay_ms"_s, 1000}, {u"times"_s, 1}}}}}});
        // Cleared so that the search below finds requests made from here on.
        w.service.clearRequests();
        auto inFlight = w.model->refresh();
        // Once usage has been requested the refresh is known to be waiting on the delayed answer.
        w.runUntil([&] { return countOf(w.service.requests(), u"usage"_s) == 1; }, "the refresh's usage request");
        w.model->revoke(other);
        w.waitIdle("remove the other device");
        w.runUntil([&] { return inFlight.isReady(); }, "the earlier refresh");

        const QJsonArray requests = w.service.requests();
        const auto removal = std::find_if(requests.begin(), requests.end(), [](const QJsonValue &entry) {
            return entry.toObject().value(u"operation"_s) == u"revoke_device"_s;
        });
        QVERIFY(removal != requests.end());
        // The search starts at the removal, so a device list read before it does not count. Merely
        // joining the earlier refresh would leave the list out of date and fail here.
        QVERIFY(std::any_of(removal, requests.end(), [](const QJsonValue &entry) {
            return entry.toObject().value(u"operation"_s) == u"devices"_s;
        }));
        const QJsonArray devices = w.model->devices();
        const auto shown = std::find_if(devices.begin(), devices.end(), [&other](const QJsonValue &device) {
            return device.toObject().value(u"id"_s) == other;
        });
        // The removed device stays in the list; its revocation time tells it apart from the active
        // ones.
        QVERIFY(shown != devices.end());
        QVERIFY(!shown->toObject().value(u"revoked_at"_s).isNull());
    }

    // The two rows stop the model at different waits: one between polls for an assignment, the
    // other inside a tunnel call that does not return.
    void disposeInTheMiddle_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("connect") << u"connect"_s;
        QTest::newRow("reconnect") << u"reconnect"_s;
    }
    void disposeInTheMiddle()
    {
        QFETCH(QString, flow);
        ModelWorld w;
        w.start();
        w.signIn(email);
        if (flow == u"connect"_s) {
            // After 10 s the model is still polling, as it gives up no earlier than 125 s. The
            // model's own connect() is used because it returns at once, while the world's waits
            // for the outcome.
            w.service.scenario(QJsonObject{{u"assignment_polls"_s, 1000}});
            w.model->connect();
            w.pass(10s);
        } else {
            w.connect();
            // Planted after the first connect, which needs a working call. From then on a
            // reconnect hangs in it and keeps the model busy.
            w.tunnelWorld.plant(u"fault-Configure"_s, "hang");
            w.simulate(u"tunnel-lost"_s);
            // Both conditions are needed: the phase says that a reconnect is due, busy that an
            // attempt is actually running.
            w.runUntil([&] { return w.model->phase() == VpnPhase::reconnecting && w.model->busy(); }, "reconnect", 40s);
            w.pass(1s);
        }
        // Without work in progress the rest of the test would prove nothing.
        QVERIFY(w.model->busy());
        // Disposing comes first, while the object still exists to stop its flows; then it is
        // destroyed with coroutines still suspended.
        w.model->dispose();
        w.model.reset();
        // The destructor of the world lets every pending step resume and find the model gone.
    }

private:
    // These three wrappers start the model's coroutine and let the virtual clock run for it, so a
    // step that sleeps on that clock can finish.
    static QCoro::Task<> runRefresh(ModelWorld &w) { return driven(w, w.model->refresh()); }
    static QCoro::Task<> runReadKillSwitch(ModelWorld &w) { return driven(w, w.model->readKillSwitch()); }
    static QCoro::Task<> runSaveAppSplit(ModelWorld &w, AppSplitSettings settings)
    {
        return driven(w, w.model->saveAppSplit(settings));
    }
    // Runs the world until the task is done, then hands it over to be awaited.
    static QCoro::Task<> driven(ModelWorld &w, QCoro::Task<> task)
    {
        // The lambda refers to the local task, which is valid because runUntil returns before the
        // task is handed on.
        w.runUntil([&task] { return task.isReady(); }, "task");
        // This function is not a coroutine itself: it returns the same task, already finished, and
        // an exception stored in it surfaces when the caller awaits it.
        return task;
    }
};

// Starts the tests with a core application, so an event loop exists but no display is needed. The
// generated file is included last because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(VpnModelWorldTest)
#include "vpn_model_world_test.moc"
