// The daemon's life around a boot, in the namespace world: its internet given back after a crash,
// the early-boot unit's kill switch on its own, the daemon taking over from it, and the service
// manager told it is ready only once its rules are in force. Rows run in order: each starts from
// what the one before left.
#include "netns_world.h"
#include "notify_listener.h"
#include "world_daemon.h"

#include <child_process.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace kavri::test;

namespace {

const QString ip = QStringLiteral("/usr/sbin/ip");
const QString nft = QStringLiteral("/usr/sbin/nft");
const QString testDir = QStringLiteral(KAVRI_TUNNEL_TEST_DIR);
const QByteArray originalResolver = "nameserver 192.0.2.1\n";
// The state folder the shipped units name.
const QString shippedStateDir = QStringLiteral("/var/lib/kavri-tunneld");

} // namespace

class TunnelDaemonBootTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void restoreInternetAfterCrashBringsTrafficBack();
    void bootUnitAloneBlocksAllButBypass();
    void daemonTakesOverWithoutGapAndReportsReadyAfterItsRules();
    void daemonWithoutItsRulesNeverReportsReady();

private:
    LinkCounts probe(const QStringList &targets = {});
    QByteArray clientRuleset() const;
    QString stateDir() const { return m_world->folder() + QStringLiteral("/state"); }
    QString resolverFile() const { return m_world->folder() + QStringLiteral("/resolv.conf"); }
    QByteArray readFile(const QString &path) const;

    std::unique_ptr<NetnsWorld> m_world;
    std::unique_ptr<WorldDaemon> m_daemon;
    // What a machine rebooted after the crash finds in the state folder.
    QByteArray m_savedState;
    QByteArray m_savedBootRules;
};

void TunnelDaemonBootTest::initTestCase()
{
    if (const QString missing = NetnsWorld::missingPrerequisite(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_world = std::make_unique<NetnsWorld>();
    QFile resolver(resolverFile());
    QVERIFY(resolver.open(QIODevice::WriteOnly));
    resolver.write(originalResolver);
    resolver.close();
    m_daemon = std::make_unique<WorldDaemon>(*m_world);
    m_daemon->start();
}

void TunnelDaemonBootTest::cleanupTestCase()
{
    m_daemon.reset();
    m_world.reset();
}

LinkCounts TunnelDaemonBootTest::probe(const QStringList &targets)
{
    return m_world->probe(testDir + QStringLiteral("/leak-probe"), targets);
}

QByteArray TunnelDaemonBootTest::clientRuleset() const
{
    return m_world->runIn(QStringLiteral("client"), nft, {QStringLiteral("list"), QStringLiteral("ruleset")})
        .standardOutput;
}

QByteArray TunnelDaemonBootTest::readFile(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TunnelDaemonBootTest::restoreInternetAfterCrashBringsTrafficBack()
{
    QCOMPARE(m_daemon->request(QStringLiteral("EnableKillSwitch")).exitCode, 0);
    QFile profile(m_world->profilePath('a'));
    QVERIFY(profile.open(QIODevice::ReadOnly));
    // The gateway's resolver, so that the resolver file is changed too.
    const QByteArray withDns = profile.readAll().replace(
        "[Peer]", "DNS = " + m_world->value(QStringLiteral("GATEWAY_A_TUNNEL_ADDRESS")).toUtf8() + "\n\n[Peer]");
    const ChildResult configured = m_daemon->request(QStringLiteral("Configure"), withDns.toBase64());
    QVERIFY2(configured.exitCode == 0, configured.standardOutput.constData());
    QVERIFY(readFile(resolverFile()) != originalResolver);

    // While the daemon runs it would put its rules straight back: refused, nothing changes.
    const ChildResult whileRunning = m_daemon->runProgram({QStringLiteral("--restore-internet")});
    QCOMPARE(whileRunning.exitCode, 1);
    QVERIFY(clientRuleset().contains("table inet kavri"));

    m_daemon->kill();
    const LinkCounts crashed = probe();
    m_savedState = readFile(stateDir() + QStringLiteral("/state.json"));
    m_savedBootRules = readFile(stateDir() + QStringLiteral("/boot-rules.nft"));
    QVERIFY(!m_savedState.isEmpty() && !m_savedBootRules.isEmpty());

    const ChildResult restored = m_daemon->runProgram({QStringLiteral("--restore-internet")});
    QVERIFY2(restored.exitCode == 0, restored.standardError.constData());
    const LinkCounts after = probe();
    qInfo("restore: crashed leak4 %lld; restored leak4 %lld", crashed.leak4, after.leak4);
    QCOMPARE(crashed.leak4, 0);
    QVERIFY(after.leak4 > 0);

    const QByteArray ruleset = clientRuleset();
    QVERIFY2(!ruleset.contains(" kavri "), ruleset.constData());
    const QByteArray rules =
        m_world->runIn(QStringLiteral("client"), ip, {QStringLiteral("-4"), QStringLiteral("rule")}).standardOutput;
    for (int priority = 19286; priority < 19290; ++priority)
        QVERIFY2(!rules.contains(QByteArray::number(priority) + ':'), rules.constData());
    const QByteArray routes = m_world
                                  ->runIn(QStringLiteral("client"), ip,
                                          {QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show"),
                                           QStringLiteral("table"), QStringLiteral("19286")})
                                  .standardOutput;
    QCOMPARE(routes, QByteArray());
    const ChildResult link = m_world->runIn(
        QStringLiteral("client"), ip,
        {QStringLiteral("link"), QStringLiteral("show"), m_world->value(QStringLiteral("TUNNEL_INTERFACE"))});
    QVERIFY(link.exitCode != 0);
    QCOMPARE(readFile(resolverFile()), originalResolver);
    // Neither the next start nor the next boot blocks again.
    const QJsonObject state = QJsonDocument::fromJson(readFile(stateDir() + QStringLiteral("/state.json"))).object();
    QCOMPARE(state.value(u"killSwitch").toBool(true), false);
    QCOMPARE(state.value(u"tunnelWanted").toBool(true), false);
    QVERIFY(!readFile(stateDir() + QStringLiteral("/boot-rules.nft")).contains("drop"));

    // Whatever is left, a second run only confirms it.
    QCOMPARE(m_daemon->runProgram({QStringLiteral("--restore-internet")}).exitCode, 0);
}

void TunnelDaemonBootTest::bootUnitAloneBlocksAllButBypass()
{
    // A machine rebooted after the crash: nothing in the kernel, the state as the daemon left it.
    QVERIFY(!clientRuleset().contains(" kavri "));
    QFile state(stateDir() + QStringLiteral("/state.json"));
    QVERIFY(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
    state.write(m_savedState);
    state.close();
    QFile bootRules(stateDir() + QStringLiteral("/boot-rules.nft"));
    QVERIFY(bootRules.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bootRules.write(m_savedBootRules);
    bootRules.close();

    // The shipped unit's own command, pointed at this world's state folder.
    QFile unit(QStringLiteral(KAVRI_SOURCE_DIR "/services/tunnel_daemon/kavri-boot-kill-switch.service"));
    QVERIFY(unit.open(QIODevice::ReadOnly));
    QStringList command;
    for (const QByteArray &line : unit.readAll().split('\n')) {
        if (line.startsWith("ExecStart="))
            command = QString::fromUtf8(line.mid(10)).replace(shippedStateDir, stateDir()).split(u' ');
    }
    QCOMPARE(command.value(0), nft);
    const ChildResult applied = m_world->runIn(QStringLiteral("client"), command.first(), command.mid(1));
    QVERIFY2(applied.exitCode == 0, applied.standardError.constData());

    const LinkCounts counts =
        probe({m_world->value(QStringLiteral("INTERNET_ADDRESS")), m_world->value(QStringLiteral("LAN_ADDRESS")),
               m_world->value(QStringLiteral("BYPASS_ADDRESS"))});
    qInfo("boot unit alone: bypass %lld leak4 %lld leak6 %lld wireguard %lld", counts.bypass, counts.leak4,
          counts.leak6, counts.wireguard);
    QVERIFY(counts.bypass > 0);
    QCOMPARE(counts.leak4, 0);
    QCOMPARE(counts.leak6, 0);
    QCOMPARE(counts.wireguard, 0);
}

void TunnelDaemonBootTest::daemonTakesOverWithoutGapAndReportsReadyAfterItsRules()
{
    // A path: an abstract name would not reach the daemon in its network namespace.
    const NotifyListener manager(QFile::encodeName(m_world->folder() + QStringLiteral("/notify")));
    QVERIFY(manager.bound());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), QFile::decodeName(manager.name()));

    m_world->resetCounts();
    // Probes run while the daemon starts and replaces the boot unit's tables with its own.
    ServiceProcess during(ip,
                          m_world->inNamespace(QStringLiteral("client"), testDir + QStringLiteral("/leak-probe"),
                                               {QStringLiteral("--rounds"), QStringLiteral("6"),
                                                m_world->value(QStringLiteral("INTERNET_ADDRESS")),
                                                m_world->value(QStringLiteral("LAN_ADDRESS"))}));
    m_daemon->start({}, environment);
    QCOMPARE(manager.next(20000), QByteArray("READY=1"));
    // Ready means the daemon's own rules: those of the wanted tunnel, which let its endpoint through.
    const QByteArray ruleset = clientRuleset();
    QVERIFY2(ruleset.contains("udp dport 51820 accept"), ruleset.constData());
    during.waitForLine(QRegularExpression(QStringLiteral("^\\{")), std::chrono::seconds(60));
    const LinkCounts counts = m_world->counts();
    qInfo("daemon taking over: leak4 %lld leak6 %lld", counts.leak4, counts.leak6);
    QCOMPARE(counts.leak4, 0);
    QCOMPARE(counts.leak6, 0);
    QCOMPARE(manager.next(), QByteArray());
}

void TunnelDaemonBootTest::daemonWithoutItsRulesNeverReportsReady()
{
    m_daemon->kill();
    const NotifyListener manager(QFile::encodeName(m_world->folder() + QStringLiteral("/notify-none")));
    QVERIFY(manager.bound());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), QFile::decodeName(manager.name()));
    // Without network administration nft cannot apply the rules.
    const ChildResult started =
        m_daemon->runProgram({},
                             {QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--inh-caps=-net_admin"),
                              QStringLiteral("--bounding-set=-net_admin"), QStringLiteral("--")},
                             environment);
    QCOMPARE(started.exitCode, 1);
    QVERIFY2(started.standardError.contains("cannot start"), started.standardError.constData());
    QCOMPARE(manager.next(), QByteArray());
}

QTEST_GUILESS_MAIN(TunnelDaemonBootTest)
#include "tunnel_daemon_boot_test.moc"
