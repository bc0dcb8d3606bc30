#include "real_tunnel_world.h"

#include "await.h"
#include "control_client.h"
#include "test_paths.h"
#include "tunnel/windows_tunnel_runtime.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>

#include <stdexcept>

namespace kavri::test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString region = u"ap-southeast-1"_s;
constexpr auto statusPollInterval = 10ms;

void require(const ChildResult &result, const QString &what)
{
    if (!result.started || result.timedOut || result.exitCode != 0)
        throw std::runtime_error((what + u": "_s + QString::fromUtf8(result.standardError)).toStdString());
}

// The client's folder: the storage helper of the development build beside the real tunnel
// service's front end and telemetry.
void linkClientPrograms(const QString &folder)
{
    const QList<QPair<QString, QString>> programs{
        {runtimeDir(), u"account-store"_s},
        {QStringLiteral(KAVRI_REAL_TUNNEL_DIR), u"KavriVpnTunnelService"_s},
        {QStringLiteral(KAVRI_REAL_TUNNEL_DIR), u"telemetry"_s},
    };
    for (const auto &[from, name] : programs) {
        if (!QFile::link(from + u'/' + name, folder + u'/' + name))
            throw std::runtime_error("cannot link " + name.toStdString() + " into the client's folder");
    }
}

} // namespace

RealTunnelWorld::RealTunnelWorld() : daemon(world)
{
    daemon.start();
    linkClientPrograms(programs.path());

    // A certificate from the development authority for the echo's address in the world.
    require(
        runChild(QStringLiteral(KAVRI_SOURCE_DIR "/tools/devtrust"),
                 {QFileInfo(developmentCaFile()).absolutePath(), u"--issue"_s, echoCertificate.path(), echoAddress}),
        u"issuing the echo's certificate"_s);
    echo = std::make_unique<ServiceProcess>(u"/usr/sbin/ip"_s,
                                            world.inNamespace(u"internet"_s, runtimeDir() + u"/kavri-ip-echo"_s,
                                                              {u"--address"_s, echoAddress, u"--port"_s, u"0"_s,
                                                               u"--cert"_s, echoCertificate.filePath(u"server.pem"_s),
                                                               u"--key"_s, echoCertificate.filePath(u"server.key"_s)}));
    const QString echoPort =
        echo->waitForLine(QRegularExpression(u"^listening on https://203\\.0\\.113\\.80:(\\d+)$"_s)).captured(1);
    echoUrl = u"https://"_s + echoAddress + u':' + echoPort + u'/';

    inside = std::make_unique<NamespaceEntry>(world.namespaceName(u"client"_s));

    const QString peersFolder = world.folder() + u"/peers"_s;
    QDir().mkpath(peersFolder);
    peers = std::make_unique<GatewayPeers>(world, world.gatewayInterface('a'), peersFolder + u"/peers.conf"_s);
    service = std::make_unique<AccountServiceFixture>(QStringList{
        u"--tunnel-address"_s,
        world.value(u"TUNNEL_A_ADDRESS"_s),
        u"--assignment-polls"_s,
        u"0"_s,
        u"--gateway-endpoint"_s,
        region + u'=' + world.value(u"GATEWAY_A_ENDPOINT"_s),
        u"--gateway-public-key"_s,
        region + u'=' + world.value(u"GATEWAY_A_PUBLIC_KEY"_s),
        u"--peers-file"_s,
        peers->peersFile(),
    });

    PlatformContext platform;
    platform.os = OperatingSystem::Linux;
    platform.executableDir = programs.path();
    platform.environment = QProcessEnvironment::systemEnvironment();
    platform.environment.insert(u"XDG_DATA_HOME"_s, dataHome.path());
    platform.environment.insert(u"KAVRI_TUNNELD_SOCKET"_s, daemon.socketPath());
    WindowsTunnelRuntime::Options options;
    options.echoHost = echoAddress + u':' + echoPort;
    model = std::make_unique<VpnModel>(clock, std::make_unique<AccountClient>(platform, service->origin()),
                                       std::make_unique<WindowsTunnelRuntime>(clock, platform, options));
}

RealTunnelWorld::~RealTunnelWorld()
{
    model->dispose();
    // Let the children and requests still running end before their services go.
    QElapsedTimer settling;
    settling.start();
    runUntil([&settling] { return settling.elapsed() >= 500; }, "settling", 5s);
    model.reset();
}

void RealTunnelWorld::runUntil(const std::function<bool()> &condition, const char *what,
                               std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            throw WatchdogExpired(std::string(what) + " did not hold within " + std::to_string(limit.count()) + " ms");
        loop.exec();
    }
}

void RealTunnelWorld::startAndSignIn(const QString &email)
{
    model->start();
    runUntil([this] { return !model->loading(); }, "start-up");
    model->sendCode(email);
    waitIdle("code request");
    model->signIn(service->codeFor(email));
    waitIdle("sign-in");
}

ConnectTimes RealTunnelWorld::connect()
{
    ConnectTimes times;
    QElapsedTimer sinceConnect;
    QElapsedTimer sinceStatus;
    sinceConnect.start();
    sinceStatus.start();
    model->connect();
    runUntil(
        [&] {
            const qint64 now = sinceConnect.nsecsElapsed() / 1000;
            if (times.connectToConfigure < 0 && model->phase() == VpnPhase::connecting)
                times.connectToConfigure = now;
            if (times.connectToVerifying < 0 && model->phase() == VpnPhase::verifying)
                times.connectToVerifying = now;
            if (times.connectToConfigure >= 0 && times.configureToHandshake < 0 &&
                sinceStatus.elapsed() >= statusPollInterval.count()) {
                sinceStatus.restart();
                if (daemonStatus().value(u"connected"_s).toBool())
                    times.configureToHandshake = sinceConnect.nsecsElapsed() / 1000 - times.connectToConfigure;
            }
            if (times.connectToProtected < 0 && model->isProtected())
                times.connectToProtected = now;
            return !model->busy();
        },
        "connect");
    return times;
}

QJsonObject RealTunnelWorld::daemonStatus() const
{
    const tunneld::ControlAnswer answer = tunneld::sendControlRequest(daemon.socketPath(), u"Status"_s, {}, 5s);
    return QJsonDocument::fromJson(answer.text.toUtf8()).object();
}

QStringList RealTunnelWorld::echoCallers() const
{
    QStringList callers;
    for (const QByteArray &line : echo->output().split('\n')) {
        if (line.startsWith("connection from "))
            callers.append(QString::fromLatin1(line.mid(16)));
    }
    return callers;
}

QByteArray RealTunnelWorld::echoAnswerTo(const QString &shell) const
{
    const QString fetch = u"sleep 2.5; exec /usr/bin/curl -s -m 5 --cacert '%1' %2"_s.arg(developmentCaFile(), echoUrl);
    return world.runIn(u"client"_s, shell, {u"-c"_s, fetch}).standardOutput.trimmed();
}

QMap<QString, qint64> RealTunnelWorld::gatewayHandshakes() const
{
    const ChildResult shown =
        world.runIn(u"gateway"_s, u"/usr/bin/wg"_s, {u"show"_s, world.gatewayInterface('a'), u"latest-handshakes"_s});
    require(shown, u"reading the gateway's handshakes"_s);
    QMap<QString, qint64> handshakes;
    for (const QByteArray &line : shown.standardOutput.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            handshakes.insert(QString::fromLatin1(fields.at(0)), fields.at(1).toLongLong());
    }
    return handshakes;
}

} // namespace kavri::test
