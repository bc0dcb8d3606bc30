// How long the real daemon takes from "Configure" to the first WireGuard handshake in the
// namespace world, over repeated connects (each after a "Disconnect").
#include "netns_world.h"
#include "world_daemon.h"

#include <child_process.h>
#include <control_client.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace kavri::test;
using kavri::tunneld::sendControlRequest;

// Runs 15 cycles against one daemon in one namespace world, talking to it over its control socket.
// The clock starts before Configure is sent and stops at the first Status reply that says
// connected; Disconnect follows untimed. A failed check leaves the slot at once, so no result is
// recorded then.
class TunnelConnectBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configureToFirstHandshake()
    {
        if (const QString missing = NetnsWorld::missingPrerequisite(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        NetnsWorld world;
        WorldDaemon daemon(world);
        daemon.start();
        const QString socket = daemon.socketPath();
        QFile profile(world.profilePath('a'));
        QVERIFY(profile.open(QIODevice::ReadOnly));
        // Read and encoded once, so file access stays out of the timings.
        const QByteArray input = profile.readAll().toBase64();

        std::vector<qint64> micros;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer elapsed;
            elapsed.start();
            QCOMPARE(sendControlRequest(socket, QStringLiteral("Configure"), input, std::chrono::seconds(20)).exitCode,
                     0);
            const qint64 configured = elapsed.nsecsElapsed() / 1000;
            // Polls without a pause, so the figure is only as fine as one Status round trip. A
            // reply that is not JSON or lacks the field counts as not connected.
            while (!QJsonDocument::fromJson(
                        sendControlRequest(socket, QStringLiteral("Status"), {}, std::chrono::seconds(5)).text.toUtf8())
                        .object()
                        .value(u"connected")
                        .toBool()) {
                // The 10 s limit runs from before Configure, so a slow answer there uses part of
                // it.
                QVERIFY(elapsed.elapsed() < 10'000);
            }
            micros.push_back(elapsed.nsecsElapsed() / 1000);
            qInfo("run %d: Configure answered after %lld us, first handshake seen after %lld us", run, configured,
                  micros.back());
            QCOMPARE(sendControlRequest(socket, QStringLiteral("Disconnect"), {}, std::chrono::seconds(20)).exitCode,
                     0);
        }
        std::sort(micros.begin(), micros.end());
        // Of 15 sorted values this is the eighth, at index 7.
        const qint64 median = micros[micros.size() / 2];
        qInfo("median Configure to first handshake: %lld us (min %lld, max %lld)", median, micros.front(),
              micros.back());
        // Microseconds become milliseconds: 52,300 is recorded as 52.3.
        QTest::setBenchmarkResult(qreal(median) / 1000.0, QTest::WalltimeMilliseconds);
    }
};

QTEST_GUILESS_MAIN(TunnelConnectBench)
#include "tunnel_connect_bench.moc"
