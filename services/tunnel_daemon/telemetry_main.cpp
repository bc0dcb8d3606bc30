// telemetry: one JSON line a second about the real tunnel, read through the daemon.
#include "control_client.h"
#include "telemetry_line.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>

using namespace kavri::tunneld;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString socketPath = controlSocketPath();
    const auto report = [socketPath] {
        const ControlAnswer status =
            sendControlRequest(socketPath, QStringLiteral("Status"), {}, std::chrono::milliseconds(800));
        const QByteArray line = telemetryLine(status, QDateTime::currentMSecsSinceEpoch());
        // The reader going away ends this program: there is nobody left to tell.
        if (std::fwrite(line.constData(), 1, size_t(line.size()), stdout) != size_t(line.size()) ||
            std::fflush(stdout) != 0)
            QCoreApplication::exit(0);
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, report);
    timer.start(1000);
    report();
    return app.exec();
}
