// How long the session model takes to connect through the real tunnel daemon in a namespace
// world: from "Configure" to the first handshake, and from "Connect" to protected (root). Each
// connect starts at a random moment after the latest telemetry line, as a user's click does.
#include "real_tunnel_world.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace kavri;
using namespace kavri::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 15;
// Telemetry writes a line at least once a second: offsets span that second.
constexpr int maxOffsetMs = 1000;

// The value below which `fraction` of the values lie.
qint64 quantile(std::vector<qint64> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * fraction))];
}

// Waits for the next telemetry line, then `offsetMs` more.
void waitAfterATelemetryLine(RealTunnelWorld &w, int offsetMs)
{
    const QDateTime last = w.model->lastSampleAt();
    w.runUntil([&] { return w.model->lastSampleAt() != last; }, "a telemetry line");
    QElapsedTimer since;
    since.start();
    w.runUntil([&] { return since.elapsed() >= offsetMs; }, "the offset");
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
            const int offset = int(QRandomGenerator::global()->bounded(maxOffsetMs));
            waitAfterATelemetryLine(w, offset);
            const ConnectTimes times = w.connect();
            QVERIFY2(w.model->isProtected(), qPrintable(w.model->message()));
            qInfo("run %d, %d ms after a telemetry line: Configure to first handshake %lld us, Connect to protected "
                  "%lld us (Configure started at %lld us, answered by %lld us)",
                  run, offset, times.configureToHandshake, times.connectToProtected, times.connectToConfigure,
                  times.connectToVerifying);
            handshakes.push_back(times.configureToHandshake);
            protectedAfter.push_back(times.connectToProtected);
            w.model->disconnect();
            w.waitIdle("disconnect");
            w.runUntil([&] { return !w.model->tunnelUp(); }, "telemetry of the stopped tunnel");
        }
        qInfo("Configure to first handshake: median %lld us", quantile(handshakes, 0.5));
        qInfo("Connect to protected over %d runs: min %lld ms, median %lld ms, p90 %lld ms, max %lld ms "
              "(goal: median <= 300 ms, max <= 500 ms)",
              runs, quantile(protectedAfter, 0) / 1000, quantile(protectedAfter, 0.5) / 1000,
              quantile(protectedAfter, 0.9) / 1000, quantile(protectedAfter, 1) / 1000);
        QTest::setBenchmarkResult(qreal(quantile(protectedAfter, 0.5)) / 1000.0, QTest::WalltimeMilliseconds);
    }
};

QTEST_GUILESS_MAIN(VpnModelRealTunnelBench)
#include "vpn_model_real_tunnel_bench.moc"
