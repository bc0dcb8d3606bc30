// kavri-tunneld: the privileged tunnel daemon.
//   kavri-tunneld [--config FILE]                 run (prints "listening on PATH" when ready)
//   kavri-tunneld [--config FILE] --stop-tunnel   as root: stop the tunnel from outside the app
#include "control_client.h"
#include "control_server.h"
#include "daemon_settings.h"
#include "firewall_watch.h"
#include "helper_runner.h"
#include "sentence_error.h"
#include "tunnel_controller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <stdexcept>

#include <sys/stat.h>

using namespace kavri::tunneld;

namespace {

DaemonSettings readSettings(const QString &path, bool mustExist)
{
    QFile file(path);
    if (!file.exists() && !mustExist)
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError("cannot read " + path.toStdString());
    return parseDaemonSettings(file.read(64 * 1024));
}

} // namespace

int main(int argc, char *argv[])
{
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("The settings file."),
                                          QStringLiteral("file"), QStringLiteral("/etc/kavri-tunneld.conf"));
    const QCommandLineOption stopOption(QStringLiteral("stop-tunnel"), QStringLiteral("Stop the running tunnel."));
    parser.addOptions({configOption, stopOption});
    parser.process(app);

    DaemonSettings settings;
    try {
        settings = readSettings(parser.value(configOption), parser.isSet(configOption));
    } catch (const SettingsError &error) {
        std::fprintf(stderr, "kavri-tunneld: %s\n", error.what());
        return 2;
    }

    if (parser.isSet(stopOption)) {
        const ControlAnswer answer =
            sendControlRequest(settings.socketPath, QStringLiteral("StopTunnel"), {}, std::chrono::seconds(50));
        std::fprintf(stdout, "%s\n", qPrintable(answer.text));
        return answer.exitCode;
    }

    if (::geteuid() != 0) {
        std::fprintf(stderr, "kavri-tunneld: must run as root\n");
        return 2;
    }
    HelperRunner runner;
    TunnelController controller(settings, runner);
    try {
        if (const QString problem = controller.restore(); !problem.isEmpty())
            std::fprintf(stderr, "kavri-tunneld: restoring the saved state: %s\n", qPrintable(problem));
    } catch (const TunnelError &error) {
        // Running without the rules would report a protection that is not there.
        std::fprintf(stderr, "kavri-tunneld: cannot start: %s\n", qPrintable(error.sentence()));
        return 1;
    }
    // Another program flushing or editing the rules is repaired at once.
    FirewallWatch watch;
    QObject::connect(&watch, &FirewallWatch::changed, &watch, [&controller] {
        try {
            controller.keepFirewallInForce();
        } catch (const TunnelError &error) {
            std::fprintf(stderr, "kavri-tunneld: %s\n", qPrintable(error.sentence()));
        }
    });
    watch.start();
    ControlServer server(settings, controller);
    try {
        server.listen();
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "kavri-tunneld: %s\n", error.what());
        return 1;
    }
    std::fprintf(stdout, "listening on %s\n", qPrintable(settings.socketPath));
    std::fflush(stdout);
    return app.exec();
}
