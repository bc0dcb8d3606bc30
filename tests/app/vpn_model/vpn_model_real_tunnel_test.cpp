// The session model end to end: the real client flows against the real tunnel daemon in a
// namespace world, verified by the real egress check through the real tunnel (root).
#include "real_tunnel_world.h"

#include <QFile>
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
