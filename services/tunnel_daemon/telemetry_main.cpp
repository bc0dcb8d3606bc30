// telemetry: one JSON line a second about the real tunnel, read through the daemon
// ($KAVRI_TELEMETRY_INTERVAL_MS changes the pace), and one at once whenever the kernel reports a
// change of the interfaces, addresses or routes that changes what the daemon says of the tunnel.
#include "control_client.h"
#include "link_watch.h"
#include "telemetry_line.h"

#include "telemetry/telemetry_reading.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>

using namespace kavri::tunneld;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString socketPath = controlSocketPath();
    QJsonObject lastReading;
    const auto write = [&lastReading](QJsonObject reading) {
        const QByteArray line = telemetryLine(reading, QDateTime::currentMSecsSinceEpoch());
        lastReading = std::move(reading);
        // The reader going away ends this program: there is nobody left to tell.
        if (std::fwrite(line.constData(), 1, size_t(line.size()), stdout) != size_t(line.size()) ||
            std::fflush(stdout) != 0)
            QCoreApplication::exit(0);
    };
    const auto read = [socketPath] {
        return telemetryReading(
            sendControlRequest(socketPath, QStringLiteral("Status"), {}, std::chrono::milliseconds(800)));
    };
    const LinkWatch kernel([&] {
        QJsonObject reading = read();
        if (!kavri::telemetry::sameTunnelState(reading, lastReading))
            write(std::move(reading));
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] { write(read()); });
    timer.start(kavri::telemetry::intervalFromEnvironment());
    write(read());
    return app.exec();
}
