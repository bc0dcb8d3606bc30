// Who may talk to the daemon, which programs it starts, and what a hostile profile can do: nothing.
#include "netns_world.h"
#include "world_daemon.h"

#include <child_process.h>
#include <temp_folder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace kavri::test;
using namespace Qt::StringLiterals;

namespace {

const QString ip = QStringLiteral("/usr/sbin/ip");
constexpr int nobody = 65534;

const char validProfile[] = "[Interface]\nPrivateKey = %1\nAddress = 192.0.2.130/32\n\n"
                            "[Peer]\nPublicKey = %2\nEndpoint = 198.51.100.2:51820\nAllowedIPs = 0.0.0.0/0\n";

} // namespace

class TunnelDaemonSecurityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void onlyAllowedUsersAreServed_data();
    void onlyAllowedUsersAreServed();
    void helpersRunByAbsolutePathOnly();
    void hostileProfileChangesNothing_data();
    void hostileProfileChangesNothing();

private:
    ChildResult request(const QString &command, const QByteArray &input = {}, const QStringList &asUser = {})
    {
        return m_daemon->request(command, input, asUser);
    }
    QByteArray clientNetworkState();
    QString profile(const QString &privateKey) const;

    std::unique_ptr<NetnsWorld> m_world;
    std::unique_ptr<WorldDaemon> m_daemon;
};

void TunnelDaemonSecurityTest::initTestCase()
{
    if (const QString missing = NetnsWorld::missingPrerequisite(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_world = std::make_unique<NetnsWorld>();
    m_daemon = std::make_unique<WorldDaemon>(*m_world);
    // Other users must be able to reach the socket's folder for the permission rows to mean anything.
    QVERIFY(::chmod(QFile::encodeName(m_world->folder()).constData(), 0755) == 0);
}

void TunnelDaemonSecurityTest::cleanupTestCase()
{
    m_daemon.reset();
    m_world.reset();
}

void TunnelDaemonSecurityTest::cleanup()
{
    if (m_daemon)
        m_daemon->kill();
}

QString TunnelDaemonSecurityTest::profile(const QString &privateKey) const
{
    return QString::fromLatin1(validProfile).arg(privateKey, m_world->value(QStringLiteral("GATEWAY_A_PUBLIC_KEY")));
}

QByteArray TunnelDaemonSecurityTest::clientNetworkState()
{
    const QString client = QStringLiteral("client");
    return m_world->runIn(client, QStringLiteral("/usr/sbin/nft"), {QStringLiteral("-s"), QStringLiteral("list"), QStringLiteral("ruleset")}).standardOutput
           + m_world->runIn(client, ip, {QStringLiteral("rule")}).standardOutput
           + m_world->runIn(client, ip, {QStringLiteral("-br"), QStringLiteral("link")}).standardOutput
           + m_world->runIn(client, ip, {QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show"), QStringLiteral("table"), QStringLiteral("all")}).standardOutput;
}

void TunnelDaemonSecurityTest::onlyAllowedUsersAreServed_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<uint>("socketMode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("answer");
    QTest::newRow("socket closed to others") << QString() << 0600u << 1
                                             << QStringLiteral("This user may not use the Kavri VPN background service.");
    QTest::newRow("in the socket's group, not an allowed user")
        << QStringLiteral("SocketGroup = %1").arg(nobody) << 0660u << 1
        << QStringLiteral("This user is not allowed to control the Kavri VPN tunnel.");
    QTest::newRow("allowed user") << QStringLiteral("SocketGroup = %1\nAllowedUsers = %1").arg(nobody) << 0660u << 0
                                  << QStringLiteral("off");
}

void TunnelDaemonSecurityTest::onlyAllowedUsersAreServed()
{
    QFETCH(QString, settings);
    QFETCH(uint, socketMode);
    QFETCH(int, exitCode);
    QFETCH(QString, answer);
    m_daemon->start(settings);
    struct stat socketStat{};
    QVERIFY(::stat(QFile::encodeName(m_daemon->socketPath()).constData(), &socketStat) == 0);
    QCOMPARE(uint(socketStat.st_mode & 07777), socketMode);
    QCOMPARE(socketStat.st_uid, uid_t(0));

    const ChildResult result = request(QStringLiteral("KillSwitchStatus"), {},
                                       {QStringLiteral("--reuid=%1").arg(nobody), QStringLiteral("--regid=%1").arg(nobody),
                                        QStringLiteral("--clear-groups")});
    QCOMPARE(QString::fromUtf8(result.standardOutput).trimmed(), answer);
    QCOMPARE(result.exitCode, exitCode);
}

void TunnelDaemonSecurityTest::helpersRunByAbsolutePathOnly()
{
    TempFolder decoys;
    const QString touched = decoys.filePath(QStringLiteral("decoy-ran"));
    for (const QString &name : {u"ip"_s, u"nft"_s, u"wg"_s, u"wireguard-go"_s, u"sysctl"_s}) {
        QFile decoy(decoys.filePath(name));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write(QStringLiteral("#!/bin/sh\necho %1 >> %2\nexit 0\n").arg(name, touched).toUtf8());
        decoy.close();
        QVERIFY(decoy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), decoys.path() + u':' + environment.value(QStringLiteral("PATH")));
    const QString before = QDir::currentPath();
    QDir::setCurrent(decoys.path());
    m_daemon->start({}, environment);
    QDir::setCurrent(before);

    const ChildResult configured = request(QStringLiteral("Configure"), profile(QStringLiteral("wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWc=")).toUtf8().toBase64());
    QCOMPARE(configured.exitCode, 0);
    // The real helpers did the work: the interface exists with its address.
    const ChildResult link = m_world->runIn(QStringLiteral("client"), ip,
                                            {QStringLiteral("-4"), QStringLiteral("-br"), QStringLiteral("address"), QStringLiteral("show"),
                                             QStringLiteral("dev"), m_world->value(QStringLiteral("TUNNEL_INTERFACE"))});
    QVERIFY2(link.standardOutput.contains("192.0.2.130/32"), link.standardOutput.constData());
    QCOMPARE(request(QStringLiteral("EnableKillSwitch")).exitCode, 0);
    QCOMPARE(request(QStringLiteral("EndSession")).exitCode, 0);
    QCOMPARE(request(QStringLiteral("DisableKillSwitch")).exitCode, 0);
    QVERIFY2(!QFileInfo::exists(touched), "a decoy helper was run");
}

void TunnelDaemonSecurityTest::hostileProfileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("answer");
    const QString key = QStringLiteral("wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWc=");
    const QString good = QString::fromLatin1(validProfile).arg(key, key);
    QTest::newRow("shell in the endpoint")
        << QString(good).replace(u"198.51.100.2:51820"_s, u"198.51.100.2:51820;touch /tmp/kavri-owned"_s).toUtf8().toBase64()
        << QStringLiteral("The connection profile’s Endpoint is not an IPv4 address with a port.");
    QTest::newRow("command substitution as key")
        << QString(good).replace(key + u"\nAddress"_s, u"$(touch /tmp/kavri-owned)\nAddress"_s).toUtf8().toBase64()
        << QStringLiteral("The connection profile’s private key is not a 32-byte WireGuard key.");
    QTest::newRow("hook setting")
        << (good + u"PostUp = touch /tmp/kavri-owned\n"_s).toUtf8().toBase64()
        << QStringLiteral("The connection profile has a setting this service does not support.");
    QTest::newRow("extra peer section")
        << (good + u"[Peer]\nPublicKey = "_s + key + u"\n"_s).toUtf8().toBase64()
        << QStringLiteral("The connection profile has more than one [Peer] section.");
    QTest::newRow("key of 31 bytes")
        << QString(good).replace(key + u"\nAddress"_s, QString::fromLatin1(QByteArray(31, 'k').toBase64()) + u"\nAddress"_s).toUtf8().toBase64()
        << QStringLiteral("The connection profile’s private key is not a 32-byte WireGuard key.");
    QTest::newRow("oversized") << (good + u"#"_s.repeated(16385 - good.size()) ).toUtf8().toBase64()
                               << QStringLiteral("Invalid connection profile.");
    QTest::newRow("not base64") << good.toUtf8() << QStringLiteral("The connection profile did not arrive in base64.");
}

void TunnelDaemonSecurityTest::hostileProfileChangesNothing()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, answer);
    m_daemon->start({});
    QCOMPARE(request(QStringLiteral("EnableKillSwitch")).exitCode, 0);
    const QByteArray before = clientNetworkState();
    QFile state(m_daemon->stateFile());
    QVERIFY(state.open(QIODevice::ReadOnly));
    const QByteArray savedBefore = state.readAll();
    state.close();

    const ChildResult result = request(QStringLiteral("Configure"), input);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(QString::fromUtf8(result.standardOutput), answer + u'\n');
    QCOMPARE(clientNetworkState(), before);
    QVERIFY(state.open(QIODevice::ReadOnly));
    QCOMPARE(state.readAll(), savedBefore);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/kavri-owned")));
    QCOMPARE(request(QStringLiteral("DisableKillSwitch")).exitCode, 0);
}

QTEST_GUILESS_MAIN(TunnelDaemonSecurityTest)
#include "tunnel_daemon_security_test.moc"
