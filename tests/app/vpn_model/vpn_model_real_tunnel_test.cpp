// The session model end to end: the real client flows against the real tunnel daemon in a
// namespace world, verified by the real egress check through the real tunnel (root).
#include "real_tunnel_world.h"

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
};

QTEST_GUILESS_MAIN(VpnModelRealTunnelTest)
#include "vpn_model_real_tunnel_test.moc"
