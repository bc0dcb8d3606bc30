// How long the session model takes to connect through the real tunnel daemon in a namespace
// world: from "Configure" to the first handshake, and from "Connect" to protected (root).
#include "real_tunnel_world.h"

#include <QTest>

#include <algorithm>
#include <vector>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 10;

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class VpnModelRealTunnelBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectThroughTheRealTunnel()
    {
        if (const QString missing = RealTunnelWorld::missingPrerequisite(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        RealTunnelWorld w;
        w.startAndSignIn(u"bench@example.test"_s);
        std::vector<qint64> handshakes;
        std::vector<qint64> protectedAfter;
        for (int run = 0; run < runs; ++run) {
            const ConnectTimes times = w.connect();
            QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
            qInfo("run %d: Configure to first handshake %lld us, Connect to protected %lld us "
                  "(Configure started at %lld us, answered by %lld us)",
                  run, times.configureToHandshake, times.connectToProtected, times.connectToConfigure,
                  times.connectToVerifying);
            handshakes.push_back(times.configureToHandshake);
            protectedAfter.push_back(times.connectToProtected);
            w.model->disconnect();
            w.waitIdle("disconnect");
            w.runUntil([&] { return !w.model->tunnelUp(); }, "telemetry of the stopped tunnel");
        }
        qInfo("median Configure to first handshake: %lld us; median Connect to protected: %lld us", median(handshakes),
              median(protectedAfter));
        QTest::setBenchmarkResult(qreal(median(protectedAfter)) / 1000.0, QTest::WalltimeMilliseconds);
    }
};

QTEST_GUILESS_MAIN(VpnModelRealTunnelBench)
#include "vpn_model_real_tunnel_bench.moc"
