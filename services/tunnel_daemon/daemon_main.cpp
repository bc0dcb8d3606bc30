// kavri-tunneld: the privileged tunnel daemon.
//   kavri-tunneld [--config FILE]                     run (prints "listening on PATH" when ready)
//   kavri-tunneld [--config FILE] --stop-tunnel       as root: stop the tunnel from outside the app
//   kavri-tunneld [--config FILE] --restore-internet  as root, daemon stopped: take back all it changed
#include "control_client.h"
#include "control_server.h"
#include "core/version.h"
#include "daemon_settings.h"
#include "firewall_watch.h"
#include "helper_runner.h"
#include "sentence_error.h"
#include "service_notice.h"
#include "tunnel_controller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>

#include <cstdio>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using namespace kavri::tunneld;

namespace {

// A missing file gives the built-in defaults unless mustExist is set, which main does when
// --config was given: a mistyped path is then an error instead of a silent fallback to the
// defaults.
DaemonSettings readSettings(const QString &path, bool mustExist)
{
    QFile file(path);
    if (!file.exists() && !mustExist)
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError("cannot read " + path.toStdString());
    return parseDaemonSettings(file.read(64 * 1024));
}

// A connection that opens within two seconds counts as a running daemon. A socket file left behind
// without a listener refuses the connection, so it does not stand in the way of a restore.
bool daemonAnswers(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    return socket.waitForConnected(2000);
}

int restoreInternet(const DaemonSettings &settings)
{
    // A running daemon would put its rules straight back.
    if (daemonAnswers(settings.socketPath)) {
        std::fprintf(stderr,
                     "kavri-tunneld: the tunnel service is running; stop it first "
                     "(systemctl stop kavri-tunneld.service)\n");
        return 1;
    }
    HelperRunner runner;
    TunnelController controller(settings, runner);
    // Problems come back as a list, so each one is printed before the exit code is chosen; a
    // single entry is enough for exit code 1.
    const QStringList problems = controller.restoreInternet();
    for (const QString &problem : problems)
        std::fprintf(stderr, "kavri-tunneld: %s\n", qPrintable(problem));
    if (!problems.isEmpty())
        return 1;
    std::fprintf(stdout, "The tunnel service's rules, routes and DNS settings are removed.\n");
    return 0;
}

// Brings the daemon up in a fixed order: saved state, firewall watch, control socket, readiness
// notice, event loop. The socket opens after the saved state is restored, so no command can arrive
// ahead of it. A TunnelError from the restore or a failure to listen returns 1 before readiness is
// reported.
int serve(const DaemonSettings &settings, QCoreApplication &app)
{
    HelperRunner runner;
    TunnelController controller(settings, runner);
    try {
        // Problems returned in the list are logged and the start goes on; a thrown TunnelError
        // ends it.
        for (const QString &problem : controller.restore())
            std::fprintf(stderr, "kavri-tunneld: restoring the saved state: %s\n", qPrintable(problem));
    } catch (const TunnelError &error) {
        // Running without the rules would report a protection that is not there.
        std::fprintf(stderr, "kavri-tunneld: cannot start: %s\n", qPrintable(error.sentence()));
        return 1;
    }
    // Another program flushing or editing the rules is repaired at once.
    FirewallWatch watch;
    // The watch is declared after the controller that the lambda captures by reference, so it is
    // destroyed first and cannot call a dead controller. Qt does not support exceptions leaving a
    // slot, so a TunnelError is caught here: the failed repair is logged and the daemon keeps
    // running.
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
    // Output to a pipe or file is buffered, and exec() below blocks until shutdown; without the
    // flush, whoever waits for this line would not see it.
    std::fflush(stdout);
    // Only now, with the rules in force and the socket open, may the system go on to the network.
    if (const QString problem = notifyServiceManager(qgetenv("NOTIFY_SOCKET"), "READY=1"); !problem.isEmpty())
        std::fprintf(stderr, "kavri-tunneld: %s\n", qPrintable(problem));
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1StringView(kavri::appVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Kavri VPN tunnel service."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("The settings file."),
                                          QStringLiteral("file"), QStringLiteral("/etc/kavri/kavri-tunneld.conf"));
    const QCommandLineOption stopOption(QStringLiteral("stop-tunnel"), QStringLiteral("Stop the running tunnel."));
    const QCommandLineOption restoreOption(
        QStringLiteral("restore-internet"),
        QStringLiteral("With the service stopped, remove every rule, route and DNS change it made."));
    parser.addOptions({configOption, stopOption, restoreOption});
    // Exits by itself on --help, --version or an unknown option, so none of these needs a readable
    // settings file.
    parser.process(app);

    DaemonSettings settings;
    try {
        settings = readSettings(parser.value(configOption), parser.isSet(configOption));
    } catch (const SettingsError &error) {
        std::fprintf(stderr, "kavri-tunneld: %s\n", error.what());
        return 2;
    }

    // Comes before the root check because it changes nothing in this process: it asks the running
    // daemon and passes on its answer and exit code. If --restore-internet is given as well, this
    // option wins.
    if (parser.isSet(stopOption)) {
        const ControlAnswer answer =
            sendControlRequest(settings.socketPath, QStringLiteral("StopTunnel"), {}, std::chrono::seconds(50));
        std::fprintf(stdout, "%s\n", qPrintable(answer.text));
        return answer.exitCode;
    }

    // The two modes left change firewall rules and routes themselves. Exit code 2 stands for wrong
    // settings or the wrong user, 1 for a failure during the work.
    if (::geteuid() != 0) {
        std::fprintf(stderr, "kavri-tunneld: must run as root\n");
        return 2;
    }
    if (parser.isSet(restoreOption))
        return restoreInternet(settings);
    return serve(settings, app);
}
