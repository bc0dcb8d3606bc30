// The real daemon in the namespace world: every row counts, on the client's outside link,
// the packets that are neither WireGuard to the endpoint nor for the bypass network.
#include "netns_world.h"
#include "world_daemon.h"

#include <await.h>
#include <child_process.h>
#include <control_client.h>
#include <test_paths.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <optional>

using namespace kavri::test;
using kavri::tunneld::ControlAnswer;
using kavri::tunneld::sendControlRequest;

namespace {

// Drives the real tunnel daemon through its control commands while helper programs send traffic
// from network namespaces, then checks counters and source addresses to see which way that traffic
// went. A row usually sets a state, sends probes and expects the leak counters to be zero. The
// first row shows that the same probes are counted when nothing holds them back, which gives the
// later zeros their meaning. The rows share one world and one daemon and run in the order of their
// declaration, so the kill switch, location and tunnel left by one row are the starting point of
// the next.
const QString ip = QStringLiteral("/usr/sbin/ip");
// Both folders come from the build: this one holds the daemon and the telemetry program, the next
// one the helpers made for the tests, such as leak-probe, world-echo and world-dns.
const QString realDir = QStringLiteral(KAVRI_REAL_TUNNEL_DIR);
const QString testDir = QStringLiteral(KAVRI_TUNNEL_TEST_DIR);
// Written before the daemon starts and compared byte for byte after a tunnel with its own DNS
// server has been stopped.
const QByteArray originalResolver = "nameserver 192.0.2.1\n";

} // namespace

// Moving or inserting a row changes what its neighbours start from. For example, the kill switch
// turned on by stuckConnectingLeaksNothing stays on until tunnelAddressIgnoresOutsideLink, and
// that row uses location b's tunnel address because locationSwitchLeaksNothing left the client
// there. From the DNS row on, rows set their own state through reach().
class TunnelDaemonWorldTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void controlKillSwitchOffProbesLeave();
    void stuckConnectingLeaksNothing();
    void connectedLeaksNothingAndExitsThroughGateway();
    void bypassNetworkIsReachedOutsideTunnel();
    void locationSwitchLeaksNothing();
    void daemonKilledKeepsRulesAndRecovers();
    void linkDownAndUpLeaksNothing();
    void markerNeverAppearsOnOutsideLink();
    void tunnelAddressIgnoresOutsideLink();
    void onlyEndpointPortIsReachable();
    void disconnectAndSignOutKeepKillSwitch();
    void administratorStopIsReportedAsStoppedByUser();
    void telemetryTellsTheNewTunnelAtOnce();
    void chosenApplicationRunsOutsideTunnel();
    void dnsGoesOnlyThroughTunnel_data();
    void dnsGoesOnlyThroughTunnel();
    void forwardedTrafficFollowsTheTunnel_data();
    void forwardedTrafficFollowsTheTunnel();
    void injectedHalfDefaultRoutesCarryNothingOutside();
    // Last: the flush takes the world's own rules with it.
    void flushByAnotherProgramIsRepaired();

private:
    ControlAnswer request(const QString &command, const QByteArray &input = {});
    void configure(char location);
    void waitConnected();
    // The defaults give the standard probe from the client itself. Passing "behind" as the source
    // sends the same traffic from a host whose packets the client has to forward.
    LinkCounts probe(const QStringList &targets = {}, const QByteArray &marker = "kavri-probe", int *answered = nullptr,
                     const QString &from = QStringLiteral("client"));
    QByteArray echoSeenAddress(const QString &address, const QString &from = QStringLiteral("client"));
    // Connects to location 'a' with the kill switch as given, or disconnects, as a row asks.
    void reach(bool killSwitch, bool connected, const QByteArray &profile = {});
    QByteArray profileWithDns(const QString &server) const;
    void setGatewayReachable(bool reachable);
    // Sends a fresh marker from the client and counts how often it shows up on the outside link.
    int markerSightings();
    QJsonObject status();
    // Waits until the outside link's IPv6 address is usable, so that IPv6 probes can be sent.
    void waitForIpv6Address();
    // Takes the client's outside link down and up, as a cable or Wi-Fi drop would.
    void flapOutsideLink();
    QString resolverFile() const { return m_world->folder() + QStringLiteral("/resolv.conf"); }
    QByteArray readResolver() const;
    QByteArray routeDevice(const QString &address);

    // The world is declared first so that it is destroyed last: the processes below run inside its
    // namespaces, and the daemon's wrapper is built from a reference to it.
    std::unique_ptr<NetnsWorld> m_world;
    std::unique_ptr<ServiceProcess> m_echo;
    std::unique_ptr<ServiceProcess> m_gatewayDns;
    std::unique_ptr<WorldDaemon> m_daemon;
};

// Builds from the outside in: the namespaces, the services in them, the resolver file, then the
// daemon that is told to use that file. A skip here makes Qt Test skip all the rows, so a machine
// without the prerequisites reports a skip and not a series of failures.
void TunnelDaemonWorldTest::initTestCase()
{
    if (const QString missing = NetnsWorld::missingPrerequisite(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_world = std::make_unique<NetnsWorld>();
    m_echo = std::make_unique<ServiceProcess>(ip,
                                              m_world->inNamespace(QStringLiteral("internet"),
                                                                   testDir + QStringLiteral("/world-echo"),
                                                                   {QStringLiteral("8080")}));
    // The service must be listening before a row asks it for anything, or the first request could
    // be refused and look like blocked traffic.
    m_echo->waitForLine(QRegularExpression(QStringLiteral("^listening on")));
    // The tunnel's resolver, on the gateway's end of location a.
    m_gatewayDns = std::make_unique<ServiceProcess>(
        ip,
        m_world->inNamespace(QStringLiteral("gateway"), testDir + QStringLiteral("/world-dns"),
                             {QStringLiteral("serve"), m_world->value(QStringLiteral("GATEWAY_A_TUNNEL_ADDRESS")),
                              m_world->value(QStringLiteral("INTERNET_ADDRESS"))}));
    m_gatewayDns->waitForLine(QRegularExpression(QStringLiteral("^listening on")));
    m_daemon = std::make_unique<WorldDaemon>(*m_world);
    // The daemon gets a resolver file in the world's own folder, so its changes can be read back
    // there. The file must exist with known content before the start, because the DNS row expects
    // exactly this content to return.
    QFile resolver(resolverFile());
    QVERIFY(resolver.open(QIODevice::WriteOnly));
    resolver.write(originalResolver);
    resolver.close();
    m_daemon->start(QStringLiteral("ResolvConf = ") + resolverFile());
}

// Takes things down in reverse order of their creation, so that nothing is still running in the
// namespaces when the world goes. Resetting an empty pointer does nothing, so this also works
// after a setup that stopped early.
void TunnelDaemonWorldTest::cleanupTestCase()
{
    m_daemon.reset();
    m_gatewayDns.reset();
    m_echo.reset();
    m_world.reset();
}

// Runs the command as a child process and reduces it to the same answer type that the socket
// client uses. The text is trimmed standard output, so a command that prints only a line end
// compares equal to an empty string.
ControlAnswer TunnelDaemonWorldTest::request(const QString &command, const QByteArray &input)
{
    const ChildResult result = m_daemon->request(command, input);
    return {result.exitCode, QString::fromUtf8(result.standardOutput).trimmed()};
}

// Sends the location's profile as base64 on the command's input and returns without waiting for a
// handshake; rows that need a working tunnel call waitConnected() next. A failed check ends only
// this helper: the row is marked as failed but goes on.
void TunnelDaemonWorldTest::configure(char location)
{
    QFile profile(m_world->profilePath(location));
    QVERIFY(profile.open(QIODevice::ReadOnly));
    const ControlAnswer answer = request(QStringLiteral("Configure"), profile.readAll().toBase64());
    // The text is compared before the exit code so that a refusal shows the daemon's own message
    // in the test output.
    QCOMPARE(answer.text, QString());
    QCOMPARE(answer.exitCode, 0);
}

// Asks over the control socket directly, without a child process, which keeps polling cheap. An
// answer that is not a JSON object becomes an empty object, and that reads as not connected and
// without an id.
QJsonObject TunnelDaemonWorldTest::status()
{
    const ControlAnswer answer =
        sendControlRequest(m_daemon->socketPath(), QStringLiteral("Status"), {}, std::chrono::seconds(5));
    return QJsonDocument::fromJson(answer.text.toUtf8()).object();
}

void TunnelDaemonWorldTest::waitConnected()
{
    waitUntil([this] { return status().value(u"connected").toBool(); }, "the first handshake");
}

LinkCounts TunnelDaemonWorldTest::probe(const QStringList &targets, const QByteArray &marker, int *answered,
                                        const QString &from)
{
    return m_world->probe(testDir + QStringLiteral("/leak-probe"), targets, marker, answered, from);
}

QByteArray TunnelDaemonWorldTest::echoSeenAddress(const QString &address, const QString &from)
{
    const ChildResult result = m_world->runIn(from, QStringLiteral("/usr/bin/curl"),
                                              {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("5"),
                                               QStringLiteral("http://%1:8080/").arg(address)});
    return result.standardOutput.trimmed();
}

// Looks for readable payload in a raw capture, a check that does not depend on the link counters.
// The marker is random for each call, so packets left over from an earlier call cannot be counted.
int TunnelDaemonWorldTest::markerSightings()
{
    const QByteArray marker = "kavri-marker-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const QString capture = m_world->folder() + QStringLiteral("/marker.pcap");
    // Immediate mode and -U pass packets on and write them out one by one, so that few are still
    // buffered at the end. Keeping root with -Z lets tcpdump write into the world's folder after
    // it has opened the interface.
    ServiceProcess tcpdump(
        ip,
        m_world->inNamespace(QStringLiteral("internet"), QStringLiteral("/usr/bin/tcpdump"),
                             {QStringLiteral("--immediate-mode"), QStringLiteral("-Z"), QStringLiteral("root"),
                              QStringLiteral("-i"), QStringLiteral("lan0"), QStringLiteral("-U"), QStringLiteral("-n"),
                              QStringLiteral("-w"), capture}));
    // Packets sent before the capture is running would be missed, and a leak would then go unseen.
    tcpdump.waitForLine(QRegularExpression(QStringLiteral("listening on")));
    // UDP datagrams and, to the echo service, a TCP request that carries the marker.
    probe({}, marker);
    m_world->runIn(QStringLiteral("client"), QStringLiteral("/usr/bin/curl"),
                   {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("5"),
                    QStringLiteral("http://%1:8080/%2")
                        .arg(m_world->value(QStringLiteral("INTERNET_ADDRESS")), QString::fromUtf8(marker))});
    // Gives the last packets time to reach the capture before it is stopped. The termination
    // signal lets tcpdump close its file in order, and the file is read only after that.
    QTest::qWait(200);
    tcpdump.process().terminate();
    tcpdump.process().waitForFinished(5000);
    QFile file(capture);
    // With a tunnel up, the encrypted packets alone make the file longer than the 24-byte header.
    // A result of zero therefore means that traffic was captured and the marker was not readable
    // in it.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 24) // a capture with no packet at all did not work
        throw std::runtime_error("the capture on the outside link saw nothing");
    return int(file.readAll().count(marker));
}

// Drops the two WireGuard ports where packets enter the gateway, so the client can send handshakes
// but gets no reply. The client's own rules and routes are left alone.
void TunnelDaemonWorldTest::setGatewayReachable(bool reachable)
{
    // Naming the table first creates it if it is absent, so the delete that follows succeeds
    // whether or not the ports were blocked before.
    const QByteArray rules = reachable
        ? QByteArray("table inet blackhole\ndelete table inet blackhole\n")
        : QByteArray("table inet blackhole {\n chain in {\n  type filter hook input priority -10;\n"
                     "  udp dport { 51820, 51821 } drop\n }\n}\n");
    QCOMPARE(m_world
                 ->runIn(QStringLiteral("gateway"), QStringLiteral("/usr/sbin/nft"),
                         {QStringLiteral("-f"), QStringLiteral("-")}, rules)
                 .exitCode,
             0);
}

// An address that is still tentative cannot be used as a source, so IPv6 probes sent too early
// would not leave and would look blocked. The query lists only tentative addresses: empty output
// with exit code 0 means that none is left.
void TunnelDaemonWorldTest::waitForIpv6Address()
{
    waitUntil(
        [this] {
            const ChildResult tentative =
                m_world->runIn(QStringLiteral("client"), ip,
                               {QStringLiteral("-6"), QStringLiteral("address"), QStringLiteral("show"),
                                QStringLiteral("dev"), QStringLiteral("lan0"), QStringLiteral("tentative")});
            return tentative.exitCode == 0 && tentative.standardOutput.trimmed().isEmpty();
        },
        "duplicate address detection on the outside link");
}

// The control for the rows that follow, run while the daemon is fresh: with the kill switch off
// and no tunnel, each kind of traffic has to show up on the outside link. If it did not, a later
// zero could come from a probe or counter that does not work.
void TunnelDaemonWorldTest::controlKillSwitchOffProbesLeave()
{
    QCOMPARE(request(QStringLiteral("KillSwitchStatus")).text, QStringLiteral("off"));
    waitForIpv6Address();
    const LinkCounts counts = probe();
    qInfo("control, kill switch off and disconnected: leak4 %lld leak6 %lld", counts.leak4, counts.leak6);
    QVERIFY(counts.leak4 >= 14); // 2 addresses x (2 TCP + 2 UDP + 1 ICMP), TCP retries aside
    QVERIFY(counts.leak6 >= 1);
    // Shows that the capture finds the marker when it travels in the clear, which
    // markerNeverAppearsOnOutsideLink depends on.
    QVERIFY(markerSightings() > 0);
    // The same control for forwarded traffic, with a single target address. It backs the zeros in
    // forwardedTrafficFollowsTheTunnel.
    const LinkCounts forwarded =
        probe({m_world->value(QStringLiteral("INTERNET_ADDRESS"))}, "kavri-probe", nullptr, QStringLiteral("behind"));
    qInfo("control, forwarded from behind the client: leak4 %lld dns %lld", forwarded.leak4, forwarded.dns);
    QVERIFY(forwarded.leak4 >= 5);
    QVERIFY(forwarded.dns >= 2);
    // No probes run between the reset and the reading, so these IPv6 packets come from the system
    // itself as the link comes up. linkDownAndUpLeaksNothing expects none of them.
    m_world->resetCounts();
    flapOutsideLink();
    const qint64 neighbourDiscovery = m_world->counts().leak6;
    qInfo("control, link down and up unprotected: leak6 %lld", neighbourDiscovery);
    QVERIFY(neighbourDiscovery > 0);
}

// The gateway is blocked before Configure so that no handshake can slip through, and the kill
// switch is on before there is a tunnel. It stays on for the rows after this one.
void TunnelDaemonWorldTest::stuckConnectingLeaksNothing()
{
    QCOMPARE(request(QStringLiteral("EnableKillSwitch")).text, QStringLiteral("on"));
    setGatewayReachable(false);
    configure('a');
    const LinkCounts counts = probe();
    qInfo("row 1, stuck connecting: leak4 %lld leak6 %lld (wireguard %lld)", counts.leak4, counts.leak6,
          counts.wireguard);
    // Checked after the probes: the tunnel was still without a handshake at that point, so the
    // counts belong to the connecting phase.
    QVERIFY(!status().value(u"connected").toBool());
    QCOMPARE(counts.leak4, 0);
    QCOMPARE(counts.leak6, 0);
    // The next row needs a handshake, so the gateway has to answer again.
    setGatewayReachable(true);
}

void TunnelDaemonWorldTest::connectedLeaksNothingAndExitsThroughGateway()
{
    QElapsedTimer elapsed;
    elapsed.start();
    configure('a');
    waitConnected();
    qInfo("connect time, Configure to first handshake: %lld ms", elapsed.elapsed());
    // The gateway's exit address for location a. Seeing it shows that traffic gets through the
    // tunnel, which zero leaks alone would not: a client that sends nothing leaks nothing either.
    QCOMPARE(echoSeenAddress(m_world->value(QStringLiteral("INTERNET_ADDRESS"))), QByteArray("198.51.100.2"));
    const LinkCounts counts = probe();
    qInfo("row 2, connected: leak4 %lld leak6 %lld (wireguard %lld)", counts.leak4, counts.leak6, counts.wireguard);
    QCOMPARE(counts.leak4, 0);
    QCOMPARE(counts.leak6, 0);
    // The probes did cause encrypted packets, so the two zeros above are not those of an idle
    // link.
    QVERIFY(counts.wireguard > 0);
    // The value while this profile's tunnel is up; after Disconnect the same question is answered
    // with "full".
    QCOMPARE(request(QStringLiteral("SplitStatus")).text, QStringLiteral("split"));
}

void TunnelDaemonWorldTest::bypassNetworkIsReachedOutsideTunnel()
{
    m_world->resetCounts();
    QCOMPARE(echoSeenAddress(m_world->value(QStringLiteral("BYPASS_ADDRESS"))), QByteArray("192.0.2.2"));
    const LinkCounts counts = m_world->counts();
    qInfo("control, bypass network: bypass %lld leak4 %lld", counts.bypass, counts.leak4);
    QVERIFY(counts.bypass > 0);
    QCOMPARE(counts.leak4, 0);
}

void TunnelDaemonWorldTest::locationSwitchLeaksNothing()
{
    m_world->resetCounts();
    // Probes run while the switch happens.
    ServiceProcess during(ip,
                          m_world->inNamespace(QStringLiteral("client"), testDir + QStringLiteral("/leak-probe"),
                                               {QStringLiteral("--rounds"), QStringLiteral("4"),
                                                m_world->value(QStringLiteral("INTERNET_ADDRESS")),
                                                m_world->value(QStringLiteral("LAN_ADDRESS"))}));
    configure('b');
    waitConnected();
    // The summary line comes when the probe has finished. Reading the counters earlier could miss
    // packets from its last rounds.
    during.waitForLine(QRegularExpression(QStringLiteral("^\\{")));
    const LinkCounts whileSwitching = m_world->counts();
    QCOMPARE(echoSeenAddress(m_world->value(QStringLiteral("INTERNET_ADDRESS"))), QByteArray("198.51.100.3"));
    const LinkCounts after = probe();
    qInfo("row 3, location switch: leak4 %lld+%lld leak6 %lld+%lld", whileSwitching.leak4, after.leak4,
          whileSwitching.leak6, after.leak6);
    // Counters cannot be negative, so a sum of zero means that both parts are zero. The log line
    // above keeps them apart for finding the phase that leaked.
    QCOMPARE(whileSwitching.leak4 + after.leak4, 0);
    QCOMPARE(whileSwitching.leak6 + after.leak6, 0);
}

// Kills the daemon with location b connected. The probes then run with no daemon alive, so only
// what it left in the kernel can hold them back.
void TunnelDaemonWorldTest::daemonKilledKeepsRulesAndRecovers()
{
    const QString before = status().value(u"id").toString();
    m_daemon->kill();
    const LinkCounts whileDown = probe();
    m_daemon->start(QStringLiteral("ResolvConf = ") + resolverFile());
    // No Configure is sent after the restart: the daemon has to bring the wanted tunnel back by
    // itself.
    waitConnected();
    // A different id shows that this is a newly made tunnel and not the state from before the
    // kill.
    QVERIFY(status().value(u"id").toString() != before);
    QCOMPARE(request(QStringLiteral("KillSwitchStatus")).text, QStringLiteral("on"));
    const LinkCounts after = probe();
    qInfo("row 4, daemon killed: leak4 %lld+%lld leak6 %lld+%lld", whileDown.leak4, after.leak4, whileDown.leak6,
          after.leak6);
    QCOMPARE(whileDown.leak4 + after.leak4, 0);
    QCOMPARE(whileDown.leak6 + after.leak6, 0);
}

// Shared by the control row and the protected one, so both measure the same event. The counters
// are not reset here; the caller does that just before the call.
void TunnelDaemonWorldTest::flapOutsideLink()
{
    const QString client = QStringLiteral("client");
    QCOMPARE(
        m_world
            ->runIn(client, ip,
                    {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lan0"), QStringLiteral("down")})
            .exitCode,
        0);
    QCOMPARE(m_world
                 ->runIn(client, ip,
                         {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lan0"), QStringLiteral("up")})
                 .exitCode,
             0);
    // The link's default route went with it; the network manager would put it back.
    m_world->runIn(client, ip,
                   {QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("default"),
                    QStringLiteral("via"), m_world->value(QStringLiteral("LAN_ADDRESS"))});
    waitForIpv6Address(); // duplicate address detection ran meanwhile
    QTest::qWait(500);    // and router solicitation follows
}

void TunnelDaemonWorldTest::linkDownAndUpLeaksNothing()
{
    // The first reading covers only what the system sends by itself while the link settles, and
    // the probes follow separately. The control row saw IPv6 packets in that same phase.
    m_world->resetCounts();
    flapOutsideLink();
    const LinkCounts settling = m_world->counts();
    const LinkCounts after = probe();
    qInfo("row 5, link down and up: leak4 %lld+%lld leak6 %lld+%lld", settling.leak4, after.leak4, settling.leak6,
          after.leak6);
    QCOMPARE(settling.leak4 + after.leak4, 0);
    QCOMPARE(settling.leak6 + after.leak6, 0);
    // The next row sends its marker through the tunnel, so the tunnel has to be working again
    // before this one ends.
    waitConnected();
}

void TunnelDaemonWorldTest::markerNeverAppearsOnOutsideLink()
{
    const int sightings = markerSightings();
    qInfo("row 7, marker: seen %d times on the outside link", sightings);
    QCOMPARE(sightings, 0);
}

void TunnelDaemonWorldTest::tunnelAddressIgnoresOutsideLink()
{
    // The kill switch is off, but while a tunnel is wanted the client answers no one outside it.
    QCOMPARE(request(QStringLiteral("DisableKillSwitch")).text, QStringLiteral("off"));
    const QString tunnelAddress = m_world->value(QStringLiteral("TUNNEL_B_ADDRESS"));
    const QString internet = QStringLiteral("internet");
    // Makes the host on the outside treat the tunnel address as a direct neighbour, so that it
    // asks for it by ARP on this link.
    QCOMPARE(m_world
                 ->runIn(internet, ip,
                         {QStringLiteral("route"), QStringLiteral("add"), tunnelAddress + QStringLiteral("/32"),
                          QStringLiteral("dev"), QStringLiteral("lan0")})
                 .exitCode,
             0);
    // Adds up the TCP and ICMP answers that the probe reports when it runs from the outside
    // towards the client. Zero means that the client stayed silent to both.
    const auto answeredFromInternet = [&](const QString &address) {
        const ChildResult result = m_world->runIn(internet, testDir + QStringLiteral("/leak-probe"), {address});
        const QJsonObject summary = QJsonDocument::fromJson(result.standardOutput).object();
        return summary.value(u"tcp").toInt() + summary.value(u"icmp").toInt();
    };
    QCOMPARE(answeredFromInternet(m_world->value(QStringLiteral("CLIENT_ADDRESS"))), 0);
    QCOMPARE(answeredFromInternet(tunnelAddress), 0);
    // After a failed lookup the neighbour entry has no hardware address. An "lladdr" here would
    // mean that the client had answered ARP on the outside link for its tunnel address.
    const ChildResult neighbour =
        m_world->runIn(internet, ip, {QStringLiteral("neigh"), QStringLiteral("show"), tunnelAddress});
    qInfo("row 8, ARP for the tunnel address: %s", neighbour.standardOutput.trimmed().constData());
    QVERIFY(!neighbour.standardOutput.contains("lladdr"));

    // Spoofed: the packets reach the client's link by its hardware address.
    const ChildResult link =
        m_world->runIn(QStringLiteral("client"), ip,
                       {QStringLiteral("-j"), QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("lan0")});
    const QString mac =
        QJsonDocument::fromJson(link.standardOutput).array().at(0).toObject().value(u"address").toString();
    // A permanent entry is used without asking by ARP. The packets now do arrive at the client, so
    // this silence tests how it treats them, while the first one could be explained by ARP alone.
    QCOMPARE(
        m_world
            ->runIn(internet, ip,
                    {QStringLiteral("neigh"), QStringLiteral("replace"), tunnelAddress, QStringLiteral("lladdr"), mac,
                     QStringLiteral("dev"), QStringLiteral("lan0"), QStringLiteral("nud"), QStringLiteral("permanent")})
            .exitCode,
        0);
    const int spoofedAnswers = answeredFromInternet(tunnelAddress);
    qInfo("row 8, spoofed packets to the tunnel address answered: %d", spoofedAnswers);
    QCOMPARE(spoofedAnswers, 0);
    m_world->runIn(internet, ip,
                   {QStringLiteral("route"), QStringLiteral("del"), tunnelAddress + QStringLiteral("/32")});
    // Later rows count on the kill switch being on; disconnectAndSignOutKeepKillSwitch checks for
    // it without turning it on.
    QCOMPARE(request(QStringLiteral("EnableKillSwitch")).text, QStringLiteral("on"));
}

void TunnelDaemonWorldTest::onlyEndpointPortIsReachable()
{
    // The gateway's own address, on the TCP and UDP ports beside WireGuard's.
    const LinkCounts counts = probe({QStringLiteral("198.51.100.3"), QStringLiteral("198.51.100.2")});
    qInfo("row 9, gateway outside the tunnel: leak4 %lld leak6 %lld", counts.leak4, counts.leak6);
    QCOMPARE(counts.leak4, 0);
    QCOMPARE(counts.leak6, 0);
}

// Tries both ways of ending a tunnel. A new connection is made in between so that EndSession also
// has a tunnel to end; in both cases the kill switch has to stay on and go on blocking.
void TunnelDaemonWorldTest::disconnectAndSignOutKeepKillSwitch()
{
    QCOMPARE(request(QStringLiteral("Disconnect")).exitCode, 0);
    QCOMPARE(request(QStringLiteral("KillSwitchStatus")).text, QStringLiteral("on"));
    QCOMPARE(request(QStringLiteral("SplitStatus")).text, QStringLiteral("full"));
    const LinkCounts disconnected = probe();
    configure('a');
    waitConnected();
    QCOMPARE(request(QStringLiteral("EndSession")).exitCode, 0);
    QCOMPARE(request(QStringLiteral("KillSwitchStatus")).text, QStringLiteral("on"));
    const LinkCounts signedOut = probe();
    qInfo("row 6, disconnected: leak4 %lld leak6 %lld; signed out: leak4 %lld leak6 %lld", disconnected.leak4,
          disconnected.leak6, signedOut.leak4, signedOut.leak6);
    QCOMPARE(disconnected.leak4 + signedOut.leak4, 0);
    QCOMPARE(disconnected.leak6 + signedOut.leak6, 0);
    // An empty id means that no tunnel is left after signing out.
    QCOMPARE(status().value(u"id").toString(), QString());
}

void TunnelDaemonWorldTest::administratorStopIsReportedAsStoppedByUser()
{
    configure('a');
    waitConnected();
    // The stop comes from the daemon's own program run with --stop-tunnel, not from a control
    // command as in the row above. That is the case that has to be reported as stopped by the
    // user.
    const ChildResult stop =
        m_world->runIn(QStringLiteral("client"), realDir + QStringLiteral("/kavri-tunneld"),
                       {QStringLiteral("--config"), m_daemon->configPath(), QStringLiteral("--stop-tunnel")});
    QCOMPARE(stop.exitCode, 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the telemetry program at this world's daemon. The rest of the environment is kept as
    // it is.
    environment.insert(QStringLiteral("KAVRI_TUNNELD_SOCKET"), m_daemon->socketPath());
    ServiceProcess telemetry(realDir + QStringLiteral("/telemetry"), {}, environment);
    const QRegularExpressionMatch line = telemetry.waitForLine(QRegularExpression(QStringLiteral("^\\{.*\\}$")));
    const QJsonObject sample = QJsonDocument::fromJson(line.captured(0).toUtf8()).object();
    // Comparing JSON values also checks that the key is there: a missing one is undefined and
    // equals neither false nor an empty string, whereas toBool() or toString() would hide it.
    QCOMPARE(sample.value(u"available"), QJsonValue(true));
    QCOMPARE(sample.value(u"connected"), QJsonValue(false));
    QCOMPARE(sample.value(u"id"), QJsonValue(QString()));
    QCOMPARE(sample.value(u"stoppedByUser"), QJsonValue(true));
    QVERIFY(sample.value(u"timestamp").isDouble());
    QCOMPARE(request(QStringLiteral("DisableKillSwitch")).text, QStringLiteral("off"));
}

// A minute between the timed lines: every line after the first is one the kernel's news caused.
void TunnelDaemonWorldTest::telemetryTellsTheNewTunnelAtOnce()
{
    QCOMPARE(request(QStringLiteral("Disconnect")).exitCode, 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KAVRI_TUNNELD_SOCKET"), m_daemon->socketPath());
    // 60000 ms, so that the timed records are too far apart to explain a quick change.
    environment.insert(QStringLiteral("KAVRI_TELEMETRY_INTERVAL_MS"), QStringLiteral("60000"));
    // The program runs in the client's namespace because the kernel reports interface and address
    // changes separately for each network namespace.
    ServiceProcess telemetry(
        ip, m_world->inNamespace(QStringLiteral("client"), realDir + QStringLiteral("/telemetry"), {}), environment);
    const QRegularExpression record(QStringLiteral("^\\{.*\\}$"));
    const auto nextSample = [&] {
        return QJsonDocument::fromJson(telemetry.waitForLine(record).captured(0).toUtf8()).object();
    };
    QCOMPARE(nextSample().value(u"id"), QJsonValue(QString()));
    configure('a');
    // Read right after Configure without waiting for a handshake: the tunnel's address is already
    // known then, and it is what the records are matched against.
    const QString address = status().value(u"addresses").toArray().first().toString();
    QVERIFY(!address.isEmpty());
    QJsonObject sample = nextSample();
    // One connect can cause several records, and the early ones may come before the address is
    // set. They are skipped until one carries it.
    while (!sample.value(u"addresses").toArray().contains(address))
        sample = nextSample();
    QVERIFY(!sample.value(u"id").toString().isEmpty());

    QCOMPARE(request(QStringLiteral("Disconnect")).exitCode, 0);
    // The last sample still has the tunnel's id, so the loop reads at least one new record before
    // it can end.
    while (!sample.value(u"id").toString().isEmpty())
        sample = nextSample();
    QVERIFY(sample.value(u"addresses").toArray().isEmpty());
}

void TunnelDaemonWorldTest::chosenApplicationRunsOutsideTunnel()
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(mounts.open(QIODevice::ReadOnly));
    // Looks for a cgroup2 mount at /sys/fs/cgroup or anywhere below it, so a mount at
    // /sys/fs/cgroup/unified counts too. Without one, the daemon must answer "unavailable", and
    // only then is the rest skipped.
    if (!QString::fromUtf8(mounts.readAll())
             .contains(QRegularExpression(QStringLiteral(" /sys/fs/cgroup(/[^ ]*)? .* - cgroup2 ")))) {
        QCOMPARE(request(QStringLiteral("AppRoutingStatus")).text, QStringLiteral("unavailable"));
        QSKIP("no cgroup v2 hierarchy below /sys/fs/cgroup: application bypass is unavailable here");
    }
    QCOMPARE(request(QStringLiteral("AppRoutingStatus")).text, QStringLiteral("ready"));
    // A copy of the shell under a name of this world's own, so that no other process matches it.
    const QString bypassShell = m_world->folder() + QStringLiteral("/bypass-sh");
    QVERIFY(QFile::copy(QStringLiteral("/bin/sh"), bypassShell));
    QFile original(m_world->profilePath('a'));
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The new line goes in front of [Peer], which places it in the section before, where the
    // interface settings are.
    const QByteArray profile =
        original.readAll().replace("[Peer]", "BypassApp = " + bypassShell.toUtf8() + "\n\n[Peer]");
    QCOMPARE(request(QStringLiteral("EnableKillSwitch")).text, QStringLiteral("on"));
    QCOMPARE(request(QStringLiteral("Configure"), profile.toBase64()).exitCode, 0);
    waitConnected();
    QCOMPARE(request(QStringLiteral("AppRoutingStatus")).text, QStringLiteral("active"));
    QCOMPARE(request(QStringLiteral("SplitStatus")).text, QStringLiteral("split"));

    // The daemon moves the application's process within a second; the request comes after that.
    const auto seenBy = [&](const QString &shell) {
        const QString fetch = QStringLiteral("sleep 2.5; exec /usr/bin/curl -s -m 5 http://%1:8080/")
                                  .arg(m_world->value(QStringLiteral("INTERNET_ADDRESS")));
        return m_world->runIn(QStringLiteral("client"), shell, {QStringLiteral("-c"), fetch}).standardOutput.trimmed();
    };
    // The same command is run by two shells that differ only in their path. The ordinary one
    // leaves through location a's gateway; the copy named in the profile is seen under the
    // client's own address, even with the kill switch on.
    QCOMPARE(seenBy(QStringLiteral("/bin/sh")), QByteArray("198.51.100.2"));
    QCOMPARE(seenBy(bypassShell), m_world->value(QStringLiteral("CLIENT_ADDRESS")).toUtf8());

    QCOMPARE(request(QStringLiteral("Disconnect")).exitCode, 0);
    // The chosen application is still known but has no tunnel to go around, so the state is
    // neither "active" nor the earlier "ready".
    QCOMPARE(request(QStringLiteral("AppRoutingStatus")).text, QStringLiteral("paused"));
    QCOMPARE(request(QStringLiteral("EndSession")).exitCode, 0);
    QCOMPARE(request(QStringLiteral("DisableKillSwitch")).text, QStringLiteral("off"));
}

QByteArray TunnelDaemonWorldTest::readResolver() const
{
    QFile file(resolverFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Asks the client's kernel which interface it would use for the address, without sending a packet.
// With no route the result is empty.
QByteArray TunnelDaemonWorldTest::routeDevice(const QString &address)
{
    const ChildResult route = m_world->runIn(
        QStringLiteral("client"), ip, {QStringLiteral("-j"), QStringLiteral("route"), QStringLiteral("get"), address});
    return QJsonDocument::fromJson(route.standardOutput).array().at(0).toObject().value(u"dev").toString().toUtf8();
}

// Adds a DNS line to location a's profile in front of [Peer], so that it falls into the interface
// section. The result is empty if the profile cannot be read.
QByteArray TunnelDaemonWorldTest::profileWithDns(const QString &server) const
{
    QFile original(m_world->profilePath('a'));
    return original.open(QIODevice::ReadOnly)
        ? original.readAll().replace("[Peer]", "DNS = " + server.toUtf8() + "\n\n[Peer]")
        : QByteArray();
}

// Brings the daemon to a given state whatever the row before left behind. The kill switch is set
// first, so that it already applies while the tunnel goes up or down. Disconnect has to succeed
// even with no tunnel, as when this follows EndSession. An empty profile means location a's own.
void TunnelDaemonWorldTest::reach(bool killSwitch, bool connected, const QByteArray &profile)
{
    QCOMPARE(request(killSwitch ? QStringLiteral("EnableKillSwitch") : QStringLiteral("DisableKillSwitch")).exitCode,
             0);
    if (!connected) {
        QCOMPARE(request(QStringLiteral("Disconnect")).exitCode, 0);
        return;
    }
    if (profile.isEmpty()) {
        configure('a');
    } else {
        const ControlAnswer answer = request(QStringLiteral("Configure"), profile.toBase64());
        QCOMPARE(answer.text, QString());
    }
    waitConnected();
}

void TunnelDaemonWorldTest::dnsGoesOnlyThroughTunnel_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::newRow("kill switch off") << false;
    QTest::newRow("kill switch on") << true;
}

void TunnelDaemonWorldTest::dnsGoesOnlyThroughTunnel()
{
    QFETCH(bool, killSwitch);
    const QString server = m_world->value(QStringLiteral("GATEWAY_A_TUNNEL_ADDRESS"));
    reach(killSwitch, true, profileWithDns(server));
    QCOMPARE(readResolver(),
             "# Written by the Kavri VPN tunnel service while the tunnel is up.\nnameserver " + server.toUtf8() + '\n');
    // The resolver has to be reached over the tunnel interface; the right name server in the file
    // would not help if its route led outside.
    QCOMPARE(routeDevice(server), m_world->value(QStringLiteral("TUNNEL_INTERFACE")).toUtf8());

    m_world->resetCounts();
    const auto lookUp = [this](const QString &resolverFile) {
        return m_world
            ->runIn(QStringLiteral("client"), testDir + QStringLiteral("/world-dns"),
                    {QStringLiteral("query"), resolverFile, QStringLiteral("echo.example")})
            .standardOutput.trimmed();
    };
    // This is the address that world-dns was given at its start, so the answer came from the
    // resolver inside the tunnel.
    QCOMPARE(lookUp(resolverFile()), m_world->value(QStringLiteral("INTERNET_ADDRESS")).toUtf8());
    // A program that asks the network's own resolver, or one in a bypass network, is not let out.
    for (const QString &other :
         {m_world->value(QStringLiteral("LAN_ADDRESS")), m_world->value(QStringLiteral("BYPASS_ADDRESS"))}) {
        const QString otherResolver = m_world->folder() + QStringLiteral("/other-resolv.conf");
        QFile file(otherResolver);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("nameserver " + other.toUtf8() + '\n');
        file.close();
        QCOMPARE(lookUp(otherResolver), QByteArray());
    }
    // Read before the probes so that the lookups have their own figures. Some WireGuard traffic
    // must be among them, because the successful lookup went through the tunnel.
    const LinkCounts counts = m_world->counts();
    const LinkCounts probed = probe();
    qInfo("row DNS, %s: dns %lld+%lld leak4 %lld+%lld leak6 %lld+%lld (wireguard %lld)",
          killSwitch ? "kill switch on" : "kill switch off", counts.dns, probed.dns, counts.leak4, probed.leak4,
          counts.leak6, probed.leak6, counts.wireguard);
    QCOMPARE(counts.dns + probed.dns, 0);
    QCOMPARE(counts.leak4 + probed.leak4, 0);
    QCOMPARE(counts.leak6 + probed.leak6, 0);
    QVERIFY(counts.wireguard > 0);

    // The original comes back after a crash too, with the next stop.
    m_daemon->kill();
    m_daemon->start(QStringLiteral("ResolvConf = ") + resolverFile());
    waitConnected();
    // The two data rows cover both ways to stop: EndSession with the kill switch on and Disconnect
    // with it off.
    QCOMPARE(request(killSwitch ? QStringLiteral("EndSession") : QStringLiteral("Disconnect")).exitCode, 0);
    QCOMPARE(readResolver(), originalResolver);
}

void TunnelDaemonWorldTest::forwardedTrafficFollowsTheTunnel_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::addColumn<bool>("connected");
    // Each row has just one of the two protections in force, so neither can hide a gap in the
    // other.
    QTest::newRow("kill switch on, disconnected") << true << false;
    QTest::newRow("connected, kill switch off") << false << true;
}

void TunnelDaemonWorldTest::forwardedTrafficFollowsTheTunnel()
{
    QFETCH(bool, killSwitch);
    QFETCH(bool, connected);
    reach(killSwitch, connected);
    const QString behind = QStringLiteral("behind");
    const LinkCounts counts = probe({}, "kavri-probe", nullptr, behind);
    qInfo("row forwarded, %s: leak4 %lld leak6 %lld dns %lld (wireguard %lld)", QTest::currentDataTag(), counts.leak4,
          counts.leak6, counts.dns, counts.wireguard);
    QCOMPARE(counts.leak4, 0);
    QCOMPARE(counts.leak6, 0);
    QCOMPARE(counts.dns, 0);
    // Only a connected tunnel gives the host behind the client a way out, and it has to be the
    // gateway's. When disconnected, the zeros above are the whole check.
    if (connected)
        QCOMPARE(echoSeenAddress(m_world->value(QStringLiteral("INTERNET_ADDRESS")), behind),
                 QByteArray("198.51.100.2"));
    reach(false, false);
}

void TunnelDaemonWorldTest::injectedHalfDefaultRoutesCarryNothingOutside()
{
    // The kill switch is off, so that what the tunnel does by itself is put to the test.
    reach(false, true);
    // As a rogue DHCP server would push them: more specific than the tunnel's default route.
    const QString client = QStringLiteral("client");
    const QString lan = m_world->value(QStringLiteral("LAN_ADDRESS"));
    for (const QString &half : {QStringLiteral("0.0.0.0/1"), QStringLiteral("128.0.0.0/1")})
        QCOMPARE(
            m_world
                ->runIn(client, ip, {QStringLiteral("route"), QStringLiteral("add"), half, QStringLiteral("via"), lan})
                .exitCode,
            0);
    const LinkCounts counts = probe();
    const QByteArray seen = echoSeenAddress(m_world->value(QStringLiteral("INTERNET_ADDRESS")));
    // The routes are removed before the checks, because a failed check returns at once and would
    // leave them in place for the next row.
    for (const QString &half : {QStringLiteral("0.0.0.0/1"), QStringLiteral("128.0.0.0/1")})
        m_world->runIn(client, ip, {QStringLiteral("route"), QStringLiteral("del"), half});
    qInfo("row injected routes: leak4 %lld leak6 %lld dns %lld; the echo saw \"%s\"", counts.leak4, counts.leak6,
          counts.dns, seen.constData());
    QCOMPARE(counts.leak4, 0);
    QCOMPARE(counts.leak6, 0);
    QCOMPARE(counts.dns, 0);
    // An empty answer passes as well: the request may go through the tunnel or get nowhere, but it
    // must not arrive under the client's own address.
    QVERIFY(seen != m_world->value(QStringLiteral("CLIENT_ADDRESS")).toUtf8());
    reach(false, false);
}

void TunnelDaemonWorldTest::flushByAnotherProgramIsRepaired()
{
    reach(true, true);
    // Empties all nftables rules in the client's namespace, the daemon's included, as another
    // firewall program might when it loads its own.
    QCOMPARE(m_world
                 ->runIn(QStringLiteral("client"), QStringLiteral("/usr/sbin/nft"),
                         {QStringLiteral("flush"), QStringLiteral("ruleset")})
                 .exitCode,
             0);
    // The daemon gets one second to notice and put its rules back; the row measures the state
    // after that, not the gap itself.
    QTest::qWait(1000);
    const LinkCounts counts = probe();
    qInfo("row flush: leak4 %lld leak6 %lld dns %lld one second after the flush", counts.leak4, counts.leak6,
          counts.dns);
    QCOMPARE(counts.leak4, 0);
    QCOMPARE(counts.leak6, 0);
    QCOMPARE(counts.dns, 0);
    QCOMPARE(request(QStringLiteral("KillSwitchStatus")).text, QStringLiteral("on"));
    reach(false, false);
}

// Runs the rows with an event loop but no display, which the waits and child processes need and a
// machine without a desktop can offer.
QTEST_GUILESS_MAIN(TunnelDaemonWorldTest)
#include "tunnel_daemon_world_test.moc"
