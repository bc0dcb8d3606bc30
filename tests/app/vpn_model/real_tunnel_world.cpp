/*
 * Runs the model against a real tunnel daemon in a small network built from namespaces, waiting in
 * real time. The constructor builds it in order of need: daemon, IPv6 routes, echo, resolvers,
 * gateway peers, account service and last the model, whose options take ports and addresses from
 * the earlier steps. Tests then call startAndSignIn() and connect(), which both wait through
 * runUntil(). The other methods look at the world from outside the model, by daemon status,
 * firewall rules, echo log and gateway handshakes, or change its rules and resolver file.
 */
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
    // Gathered by links in one folder because PlatformContext::executableDir, set to it below,
    // names a single place, while the programs come from two.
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

    // IPv6 between the client and the internet, which the echo also answers on, so that an IPv6
    // request has a way out unless the tunnel service stops it.
    for (const auto &[space, arguments] : QList<QPair<QString, QStringList>>{
             {u"client"_s, {u"-6"_s, u"address"_s, u"add"_s, u"2001:db8:1::2/64"_s, u"dev"_s, u"lan0"_s, u"nodad"_s}},
             {u"internet"_s, {u"-6"_s, u"address"_s, u"add"_s, u"2001:db8:1::1/64"_s, u"dev"_s, u"lan0"_s, u"nodad"_s}},
             {u"internet"_s, {u"-6"_s, u"address"_s, u"add"_s, echoAddress6 + u"/128"_s, u"dev"_s, u"lo"_s}},
             {u"client"_s, {u"-6"_s, u"route"_s, u"add"_s, u"default"_s, u"via"_s, u"2001:db8:1::1"_s}},
         })
        require(world.runIn(space, u"/usr/sbin/ip"_s, arguments), u"adding IPv6 to the world"_s);

    // A certificate from the development authority for the echo's addresses in the world.
    require(runChild(QStringLiteral(KAVRI_SOURCE_DIR "/tools/devtrust"),
                     {QFileInfo(developmentCaFile()).absolutePath(), u"--issue"_s, echoCertificate.path(), echoAddress,
                      echoAddress6}),
            u"issuing the echo's certificate"_s);
    // The echo is also the test domain's name server, which resolvers reach on port 53.
    echo = std::make_unique<ServiceProcess>(
        u"/usr/sbin/ip"_s,
        world.inNamespace(u"internet"_s, runtimeDir() + u"/kavri-ip-echo"_s,
                          {u"--address"_s, echoAddress, u"--port"_s, u"0"_s, u"--address6"_s, echoAddress6,
                           u"--dns-domain"_s, testDomain, u"--dns-port"_s, u"53"_s, u"--cert"_s,
                           echoCertificate.filePath(u"server.pem"_s), u"--key"_s,
                           echoCertificate.filePath(u"server.key"_s)}));
    // The echo is given port 0, which lets the system pick a free one, so the real port is read
    // from its start-up line. The wait also holds the set-up until the echo listens.
    const QString echoPort =
        echo->waitForLine(QRegularExpression(u"^listening on https://203\\.0\\.113\\.80:(\\d+)$"_s)).captured(1);
    const QString echoPort6 =
        echo->waitForLine(QRegularExpression(u"^listening on https://\\[.*\\]:(\\d+)$"_s)).captured(1);
    echo->waitForLine(QRegularExpression(u"^dns on "_s));
    echoUrl = u"https://"_s + echoAddress + u':' + echoPort + u'/';

    // Two resolvers that ask the test domain's name server: the gateway's, inside the tunnel,
    // from the gateway's address; and the network's own on its router, from the router's address,
    // which the device's resolver file names before the tunnel service points it at the gateway's.
    gatewayResolver = std::make_unique<ServiceProcess>(
        u"/usr/sbin/ip"_s,
        world.inNamespace(u"gateway"_s, QStringLiteral(KAVRI_TUNNEL_TEST_DIR "/world-dns"),
                          {u"forward"_s, world.value(u"GATEWAY_A_TUNNEL_ADDRESS"_s), echoAddress,
                           world.value(u"GATEWAY_A_ENDPOINT"_s).section(u':', 0, 0)}));
    networkResolver = std::make_unique<ServiceProcess>(
        u"/usr/sbin/ip"_s,
        world.inNamespace(u"internet"_s, QStringLiteral(KAVRI_TUNNEL_TEST_DIR "/world-dns"),
                          {u"forward"_s, networkResolverAddress(), echoAddress, networkResolverAddress()}));
    for (ServiceProcess *resolver : {gatewayResolver.get(), networkResolver.get()})
        resolver->waitForLine(QRegularExpression(u"^listening on"_s));
    restoreOriginalResolverFile();

    inside = std::make_unique<NamespaceEntry>(world.namespaceName(u"client"_s));

    // The folder is made before the peers file in it is used, and the peers come before the
    // account service because its command line names that file.
    const QString peersFolder = world.folder() + u"/peers"_s;
    QDir().mkpath(peersFolder);
    peers = std::make_unique<GatewayPeers>(world, world.gatewayInterface('a'), peersFolder + u"/peers.conf"_s);
    // Endpoint, key and DNS address are those of the world's gateway A, so an assignment from this
    // service leads to the gateway that is running here. Endpoint and key are passed as
    // region=value.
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
        u"--dns"_s,
        world.value(u"GATEWAY_A_TUNNEL_ADDRESS"_s),
    });

    PlatformContext platform;
    platform.os = OperatingSystem::Linux;
    platform.executableDir = programs.path();
    // Starts from the system's environment and overrides two entries: the data folder, so storage
    // stays in the test's own folder, and the socket, so the tunnel programs reach this world's
    // daemon.
    platform.environment = QProcessEnvironment::systemEnvironment();
    platform.environment.insert(u"XDG_DATA_HOME"_s, dataHome.path());
    platform.environment.insert(u"KAVRI_TUNNELD_SOCKET"_s, daemon.socketPath());
    WindowsTunnelRuntime::Options options;
    options.echoHost = echoAddress + u':' + echoPort;
    options.leakProbes.echoHost6 = u'[' + echoAddress6 + u"]:"_s + echoPort6;
    options.leakProbes.testDomain = testDomain;
    options.leakProbes.resolver.clear(); // the system's way: the resolver file the daemon manages
    options.leakProbes.resolverFile = resolverFile();
    // Everything in the world answers within milliseconds: a lookup or an IPv6 connection the
    // rules drop fails sooner, which keeps a daemon frozen by a test within telemetry's lifetime.
    options.leakProbes.lookupLimit = 1s;
    options.egressLimits.connect = 300ms;
    model = std::make_unique<VpnModel>(clock, std::make_unique<AccountClient>(platform, service->origin()),
                                       std::make_unique<WindowsTunnelRuntime>(clock, platform, options));
}

RealTunnelWorld::~RealTunnelWorld()
{
    // The model is stopped first, but its object stays until the wait is over. The wait is 500 ms
    // of real time, as the children are real processes.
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
    // The timer ends exec() about every 5 ms, so the condition and the deadline are looked at
    // again even when no other event arrives. Testing between runs of the loop, not inside a
    // handler, also suits conditions that block, as in connect().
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

// Times are in microseconds, and a negative field means the stage has not been seen. The model is
// sampled once per round of runUntil(), so values are good to about 5 ms at best, and a stage
// shorter than a round can be missed.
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
            // The handshake is looked for once the connecting phase has been seen, and at most
            // every 10 ms, because each status request holds up this loop.
            if (times.connectToConfigure >= 0 && times.configureToHandshake < 0 &&
                sinceStatus.elapsed() >= statusPollInterval.count()) {
                sinceStatus.restart();
                // On success the clock is read afresh, since the request takes time that `now`
                // leaves out. Connecting seen at 40,000 and the handshake at 95,000 give 55,000.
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

QString RealTunnelWorld::resolverFile() const
{
    return world.folder() + u"/resolv.conf"_s;
}

QString RealTunnelWorld::networkResolverAddress() const
{
    return world.value(u"LAN_ADDRESS"_s);
}

void RealTunnelWorld::restoreOriginalResolverFile() const
{
    QFile file(resolverFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write("nameserver " + networkResolverAddress().toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write the world's resolver file");
}

QList<QPair<QString, QString>> RealTunnelWorld::daemonOutputRules() const
{
    const ChildResult listed = world.runIn(u"client"_s, u"/usr/sbin/nft"_s,
                                           {u"-a"_s, u"list"_s, u"chain"_s, u"inet"_s, u"kavri"_s, u"output"_s});
    require(listed, u"listing the daemon's rules"_s);
    static const QRegularExpression rule(u"^(.*) # handle (\\d+)$"_s);
    QList<QPair<QString, QString>> rules;
    for (const QByteArray &line : listed.standardOutput.split('\n')) {
        if (const QRegularExpressionMatch match = rule.match(QString::fromUtf8(line).trimmed()); match.hasMatch())
            rules.append({match.captured(1), match.captured(2)});
    }
    return rules;
}

void RealTunnelWorld::changeDaemonOutputRules(const QStringList &arguments) const
{
    require(world.runIn(u"client"_s, u"/usr/sbin/nft"_s, arguments), u"changing the daemon's rules"_s);
}

void RealTunnelWorld::letNetworkResolverThrough() const
{
    const QList<QPair<QString, QString>> rules = daemonOutputRules();
    if (rules.isEmpty() || !rules.last().first.endsWith(u"drop"_s))
        throw std::runtime_error("the daemon's output chain does not end in a drop");
    // insert with position puts the new rule before the one with that handle. nft goes through a
    // chain from the top, so an accept after the final drop would have no effect; the rules above
    // still apply first.
    changeDaemonOutputRules({u"insert"_s, u"rule"_s, u"inet"_s, u"kavri"_s, u"output"_s, u"position"_s,
                             rules.last().second, u"ip"_s, u"daddr"_s, networkResolverAddress(), u"accept"_s});
}

void RealTunnelWorld::removeDaemonDnsRules() const
{
    int removed = 0;
    // The handles are read once up front; deleting one rule does not renumber the others.
    for (const auto &[rule, handle] : daemonOutputRules()) {
        if (rule.contains(u"th dport 53"_s)) {
            changeDaemonOutputRules({u"delete"_s, u"rule"_s, u"inet"_s, u"kavri"_s, u"output"_s, u"handle"_s, handle});
            ++removed;
        }
    }
    if (removed == 0)
        throw std::runtime_error("the daemon's rules hold no DNS rule");
}

QJsonObject RealTunnelWorld::daemonStatus() const
{
    // Waits up to 5 s for the answer. Text that is not a JSON object gives an empty object, which
    // connect() reads as not connected.
    const tunneld::ControlAnswer answer = tunneld::sendControlRequest(daemon.socketPath(), u"Status"_s, {}, 5s);
    return QJsonDocument::fromJson(answer.text.toUtf8()).object();
}

QStringList RealTunnelWorld::echoCallers() const
{
    QStringList callers;
    // Goes through all the output so far, so callers come oldest first and repeats stay. The 16 is
    // the length of the prefix "connection from ".
    for (const QByteArray &line : echo->output().split('\n')) {
        if (line.startsWith("connection from "))
            callers.append(QString::fromLatin1(line.mid(16)));
    }
    return callers;
}

QByteArray RealTunnelWorld::echoAnswerTo(const QString &shell) const
{
    // exec runs curl in the shell's own process, not in a child, so the request comes from the
    // process started as `shell`, already 2.5 s old by then. With curl's own limit of 5 s the
    // fetch takes up to about 7.5 s. The exit code is not checked, so a fetch without a reply
    // gives an empty answer.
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
        // A peer's line is its key, a tab and a Unix time, where 0 means no handshake yet; the
        // empty piece after the last newline has one field and is left out.
        if (fields.size() == 2)
            handshakes.insert(QString::fromLatin1(fields.at(0)), fields.at(1).toLongLong());
    }
    return handshakes;
}

} // namespace kavri::test
