// The session model end to end: the real client flows against the real tunnel daemon in a
// namespace world, verified by the real egress check through the real tunnel (root).
#include "real_tunnel_world.h"

#include "await.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;

class VpnModelRealTunnelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signInConnectThroughTheGatewayAndDisconnect()
    {
        if (const QString missing = RealTunnelWorld::missingPrerequisite(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        RealTunnelWorld w;
        w.startAndSignIn(u"e2e@example.test"_s);
        QVERIFY(w.model->signedIn());
        const QString gateway = w.world.value(u"GATEWAY_A_ENDPOINT"_s).section(u':', 0, 0);
        w.world.resetCounts();

        const ConnectTimes times = w.connect();
        QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
        QCOMPARE(w.model->phase(), VpnPhase::connected);
        QCOMPARE(w.model->connection()->value(u"endpoint"_s).toString(), w.world.value(u"GATEWAY_A_ENDPOINT"_s));
        qInfo("Configure to first handshake: %.1f ms; Connect to protected: %.1f ms "
              "(Configure started at %.1f ms, answered by %.1f ms)",
              times.configureToHandshake / 1000.0, times.connectToProtected / 1000.0, times.connectToConfigure / 1000.0,
              times.connectToVerifying / 1000.0);

        // The device became the gateway's peer and shook hands with it.
        QVERIFY2(w.peers->failure().isEmpty(), qPrintable(w.peers->failure()));
        QVERIFY(w.gatewayHandshakes().value(*w.model->publicKey()) > 0);
        // The egress check went through the tunnel: the echo saw nobody but the gateway.
        const QStringList callers = w.echoCallers();
        QVERIFY(!callers.isEmpty());
        QCOMPARE(callers, QStringList(callers.size(), gateway));
        // Nothing but WireGuard left the client's outside link.
        const LinkCounts counts = w.world.counts();
        QVERIFY(counts.wireguard > 0);
        QCOMPARE(counts.leak4, 0);
        QCOMPARE(w.daemonStatus().value(u"connected"_s).toBool(), true);

        w.model->disconnect();
        w.waitIdle("disconnect");
        QVERIFY2(w.model->message().isEmpty(), qPrintable(w.model->message()));
        QCOMPARE(w.model->phase(), VpnPhase::disconnected);
        QVERIFY(!w.model->isProtected());
        w.runUntil([&] { return !w.model->tunnelUp(); }, "telemetry of the stopped tunnel");
        QCOMPARE(w.daemonStatus().value(u"connected"_s).toBool(), false);
    }

    void leakCheckPassesAndFailsOnDnsWithoutTheDaemonsDnsRules()
    {
        if (const QString missing = RealTunnelWorld::missingPrerequisite(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        RealTunnelWorld w;
        w.startAndSignIn(u"leaks@example.test"_s);
        w.connect();
        QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
        w.model->changeKillSwitch(true);
        w.waitIdle("kill switch");
        const QString gateway = w.world.value(u"GATEWAY_A_ENDPOINT"_s).section(u':', 0, 0);
        const auto verdicts = [](const QList<LeakRow> &rows) {
            QStringList lines;
            for (const LeakRow &row : rows)
                lines << row.name + (row.passed ? u": passed: "_s : u": failed: "_s) + row.seen;
            return lines;
        };

        w.world.resetCounts();
        auto check = w.model->checkLeaks();
        w.runUntil([&] { return check.isReady(); }, "leak check");
        const QList<LeakRow> rows = awaitTask(std::move(check));
        const LinkCounts counts = w.world.counts();
        qInfo("leak check with the daemon's rules: %s; on the outside link dns %lld leak4 %lld leak6 %lld (wireguard "
              "%lld)",
              qPrintable(verdicts(rows).join(u" | "_s)), counts.dns, counts.leak4, counts.leak6, counts.wireguard);
        QCOMPARE(verdicts(rows),
                 (QStringList{
                     u"IPv4 exit: passed: Left through the gateway as "_s + gateway,
                     u"IPv6: passed: Blocked: no IPv6 connection could be made"_s,
                     u"DNS: passed: Resolved through the gateway ("_s + gateway + u')',
                     u"Kill switch: passed: On"_s,
                 }));
        QCOMPARE(counts.dns, 0);
        QCOMPARE(counts.leak4, 0);
        QCOMPARE(counts.leak6, 0);

        // The resolver file as another program would write it back, naming the network's resolver
        // on its router, and the network let through as a bypass network would: the daemon's DNS
        // rules alone keep lookups from that resolver. Without them the lookup goes there past the
        // tunnel. The daemon is frozen meanwhile, so that its
        // rule watch cannot undo the changes, and thawed once the DNS row is in.
        w.daemon.freeze();
        auto thaw = qScopeGuard([&w] { w.daemon.thaw(); });
        w.letNetworkResolverThrough();
        w.removeDaemonDnsRules();
        w.restoreOriginalResolverFile();
        w.world.resetCounts();
        auto leaking = w.model->checkLeaks();
        w.runUntil([&] { return w.model->leakRows().size() >= 3 || leaking.isReady(); }, "the DNS row");
        const QList<LeakRow> shown = w.model->leakRows();
        const LinkCounts leaked = w.world.counts();
        thaw.dismiss();
        w.daemon.thaw();
        w.runUntil([&] { return leaking.isReady(); }, "leak check");
        const QList<LeakRow> leakingRows = awaitTask(std::move(leaking));
        qInfo("leak check without the DNS rules: %s; on the outside link dns %lld leak4 %lld leak6 %lld",
              qPrintable(verdicts(leakingRows).join(u" | "_s)), leaked.dns, leaked.leak4, leaked.leak6);
        QCOMPARE(verdicts(leakingRows),
                 (QStringList{
                     u"IPv4 exit: passed: Left through the gateway as "_s + gateway,
                     u"IPv6: passed: Blocked: no IPv6 connection could be made"_s,
                     u"DNS: failed: Resolved by "_s + w.networkResolverAddress() + u", not through the gateway ("_s +
                         gateway + u')',
                     u"Kill switch: passed: On"_s,
                 }));
        QCOMPARE(shown.mid(0, 3), leakingRows.mid(0, 3));
        QVERIFY(leaked.dns > 0); // the lookup really crossed the outside link

        w.model->disconnect();
        w.waitIdle("disconnect");
    }

    void appBypassedProgramLeavesOutsideTheTunnel()
    {
        if (const QString missing = RealTunnelWorld::missingPrerequisite(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        RealTunnelWorld w;
        w.startAndSignIn(u"apps@example.test"_s);
        if (w.model->appRouting() != AppRoutingState::ready)
            QSKIP("the tunnel service offers no app routing here (no cgroup v2 hierarchy)");
        // Copies of the shell under names of this world's own, so that no other process matches.
        const QString bypassed = w.world.folder() + u"/bypassed-sh"_s;
        const QString tunnelled = w.world.folder() + u"/tunnelled-sh"_s;
        QVERIFY(QFile::copy(u"/bin/sh"_s, bypassed) && QFile::copy(u"/bin/sh"_s, tunnelled));
        auto save = w.model->saveAppSplit(AppSplitSettings(true, {bypassed}));
        w.runUntil([&] { return save.isReady(); }, "saving the app bypass");
        QVERIFY(w.model->useAppBypass());

        w.connect();
        QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
        QCOMPARE(w.model->appRouting(), AppRoutingState::active);

        const QString gateway = w.world.value(u"GATEWAY_A_ENDPOINT"_s).section(u':', 0, 0);
        w.world.resetCounts();
        QCOMPARE(w.echoAnswerTo(tunnelled), gateway.toUtf8());
        const LinkCounts inside = w.world.counts();
        QVERIFY(inside.wireguard > 0);
        QCOMPARE(inside.leak4, 0);

        w.world.resetCounts();
        QCOMPARE(w.echoAnswerTo(bypassed), w.world.value(u"CLIENT_ADDRESS"_s).toUtf8());
        const LinkCounts outside = w.world.counts();
        QVERIFY(outside.leak4 > 0); // the request, its handshake and acknowledgements, past the tunnel
        qInfo("tunnelled request: %lld WireGuard packets, %lld outside; bypassed request: %lld packets outside",
              inside.wireguard, inside.leak4, outside.leak4);

        w.model->disconnect();
        w.waitIdle("disconnect");
        QVERIFY2(w.model->message().isEmpty(), qPrintable(w.model->message()));
    }
};

QTEST_GUILESS_MAIN(VpnModelRealTunnelTest)
#include "vpn_model_real_tunnel_test.moc"
