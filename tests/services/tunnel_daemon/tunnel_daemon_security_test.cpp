// Who may talk to the daemon, which programs it starts, and what a hostile profile can do: nothing.
#include "netns_world.h"
#include "world_daemon.h"

#include <await.h>
#include <child_process.h>
#include <temp_folder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <QElapsedTimer>

#include <memory>
#include <optional>

#include <csignal>
#include <grp.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kavri::test;
using namespace Qt::StringLiterals;

namespace {

const QString ip = QStringLiteral("/usr/sbin/ip");
// Serves as both user and group number. asNobody spells the same number out as text, so the two
// must change together.
constexpr int nobody = 65534;

// %1 is the private key and %2 the peer's public key. Rows edit this text by searching for
// "\n\n[Peer]" and for the key followed by "\nAddress", so the blank line and the order of the
// first two settings matter: where the search text is absent, replace() changes nothing and the
// row would send an ordinary profile.
const char validProfile[] = "[Interface]\nPrivateKey = %1\nAddress = 192.0.2.130/32\n\n"
                            "[Peer]\nPublicKey = %2\nEndpoint = 198.51.100.2:51820\nAllowedIPs = 0.0.0.0/0\n";
const QString anyKey = QStringLiteral("wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWc=");
// Options in the form setpriv takes; the bypass row hands them to it directly. Clearing the
// supplementary groups leaves 65534 as the only group, so no group inherited from root can open
// the socket.
const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups")};

// A file that cannot be opened reads as "(missing)" rather than as empty, so a comparison with
// earlier contents also notices a file that was deleted.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A 64 KiB tmpfs for the life of the object, which a test can fill to the last byte. Named for
// its world, so that the script running the test unmounts it even when the test cannot.
class SmallDisk
{
public:
    SmallDisk(const NetnsWorld &world, const QString &name)
        : m_path(QStringLiteral("/tmp/kavri-world-%1-%2").arg(world.id(), name))
    {
        // The folder has to exist before the mount, as the tmpfs is laid over it.
        QDir().mkpath(m_path);
        if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            throw std::runtime_error("cannot mount a tmpfs");
    }
    ~SmallDisk()
    {
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        // Only possible after the unmount: a folder that is still a mount point cannot be removed.
        // The detaching unmount above takes the mount out of the tree even while a process has
        // files open on it.
        QDir().rmdir(m_path);
    }
    // A copy would unmount the disk and remove its folder while the other object still used them.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QString filePath(const QString &name) const { return m_path + u'/' + name; }
    // The filler stays behind when the method returns, so the disk remains full until a test
    // deletes that file or the object unmounts the disk.
    void fill() const
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (filler.open(QIODevice::WriteOnly)) {
            const QByteArray block(4096, 'f');
            // The flush is what meets the full disk: QFile first takes a block into its own
            // buffer, where write() reports full success. An empty 64 KiB disk has room for 16
            // blocks of 4096 bytes, fewer with other files on it, and the loop ends at the first
            // block that does not fit.
            while (filler.write(block) == block.size() && filler.flush()) {}
        }
    }

private:
    QString m_path;
};

// Connections held open by another user, as a process of that user would hold them; closed with
// the object.
class HeldConnections
{
public:
    // Forks a child that becomes the given user, opens the connections and then sleeps. The
    // constructor returns once the child has signalled through the pipe, so a test can count on
    // the connection attempts being over.
    HeldConnections(const QString &socketPath, uid_t user, int count)
    {
        // Zeroed first, so the path copied in without its terminator is still followed by a zero
        // byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("no pipe");
        m_child = ::fork();
        if (m_child == 0) {
            // Groups go first, then the group id, then the user id: once root is given up, the
            // process may no longer change its groups. Setting the real, effective and saved ids
            // together leaves no way back to root. _exit() ends the child without running the
            // cleanup code it inherited from the test process.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                ::setresuid(user, user, user) != 0)
                ::_exit(1);
            // The descriptors are deliberately not kept: the sockets stay open as long as the
            // child lives, which is in pause() until the destructor kills it.
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            }
            ::write(ready[1], "r", 1);
            ::pause();
            ::_exit(0);
        }
        // The parent closes its own write end before it reads. Otherwise a child that exits early,
        // such as one that could not change user, would leave the read waiting for ever instead of
        // giving end of file.
        char byte = 0;
        ::close(ready[1]);
        ::read(ready[0], &byte, 1);
        ::close(ready[0]);
    }
    // Killing the child makes the kernel close its sockets; waiting for it afterwards keeps it
    // from staying behind as a zombie.
    ~HeldConnections()
    {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    HeldConnections(const HeldConnections &) = delete;
    HeldConnections &operator=(const HeldConnections &) = delete;

private:
    pid_t m_child = -1;
};

// Looks for the cgroup's name in the process's own entry under /proc. A process that has ended has
// no such entry and counts as not being in the cgroup, so callers need one that is still running.
bool inBypassCgroup(qint64 pid)
{
    return fileContents(QStringLiteral("/proc/%1/cgroup").arg(pid)).contains("kavri-bypass-");
}

} // namespace

// One world serves all the rows, but each row starts the daemon afresh with the settings it needs,
// and cleanup() kills it again. Only the daemon is renewed this way: what a row leaves in the
// world's network is still there for the next one.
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
    void otherUsersCannotStarveRoot_data();
    void otherUsersCannotStarveRoot();
    void bypassAppsAreTheRequestersOnly();
    void fullDiskLeavesEveryFileWhole_data();
    void fullDiskLeavesEveryFileWhole();

private:
    // asUser takes identity options such as asNobody; left empty, the request is made without a
    // change of user.
    ChildResult request(const QString &command, const QByteArray &input = {}, const QStringList &asUser = {})
    {
        return m_daemon->request(command, input, asUser);
    }
    QByteArray clientNetworkState();
    QString profile(const QString &privateKey) const;

    // Declared before m_daemon and so destroyed after it, since the daemon object is built on this
    // world.
    std::unique_ptr<NetnsWorld> m_world;
    std::unique_ptr<WorldDaemon> m_daemon;
};

void TunnelDaemonSecurityTest::initTestCase()
{
    // A skip in initTestCase() keeps Qt Test from running any row, so a machine that lacks
    // something the world needs reports the reason instead of failures.
    if (const QString missing = NetnsWorld::missingPrerequisite(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_world = std::make_unique<NetnsWorld>();
    // Only the object is made here. The daemon itself is started by the rows, as its settings
    // differ between them.
    m_daemon = std::make_unique<WorldDaemon>(*m_world);
    // Other users must be able to reach the socket's folder for the permission rows to mean anything.
    QVERIFY(::chmod(QFile::encodeName(m_world->folder()).constData(), 0755) == 0);
}

void TunnelDaemonSecurityTest::cleanupTestCase()
{
    // The daemon goes before the world it was built on. After a skip both pointers are null and
    // reset() does nothing.
    m_daemon.reset();
    m_world.reset();
}

// Qt Test calls this after every row, also after one that a failed check left early, so the next
// row can start its own daemon.
void TunnelDaemonSecurityTest::cleanup()
{
    if (m_daemon)
        m_daemon->kill();
}

// The peer is the world's gateway A, so the result is a profile the daemon can accept; callers add
// further lines by replacing text in it.
QString TunnelDaemonSecurityTest::profile(const QString &privateKey) const
{
    return QString::fromLatin1(validProfile).arg(privateKey, m_world->value(QStringLiteral("GATEWAY_A_PUBLIC_KEY")));
}

// Joins the firewall ruleset, routing rules, links and IPv4 routes of every table into one text,
// so that comparing two snapshots shows a change in any of them. The -s option leaves the counters
// out of the ruleset; with them, passing traffic alone would make two snapshots differ.
QByteArray TunnelDaemonSecurityTest::clientNetworkState()
{
    const QString client = QStringLiteral("client");
    return m_world
               ->runIn(client, QStringLiteral("/usr/sbin/nft"),
                       {QStringLiteral("-s"), QStringLiteral("list"), QStringLiteral("ruleset")})
               .standardOutput +
        m_world->runIn(client, ip, {QStringLiteral("rule")}).standardOutput +
        m_world->runIn(client, ip, {QStringLiteral("-br"), QStringLiteral("link")}).standardOutput +
        m_world
            ->runIn(client, ip,
                    {QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show"), QStringLiteral("table"),
                     QStringLiteral("all")})
            .standardOutput;
}

void TunnelDaemonSecurityTest::onlyAllowedUsersAreServed_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<uint>("socketMode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("answer");
    // The two refusals have different texts, which shows where each was stopped: here the file
    // mode keeps the user from connecting at all, while in the next row the group lets it connect
    // and the daemon turns it away.
    QTest::newRow("socket closed to others")
        << QString() << 0600u << 1 << QStringLiteral("This user may not use the Kavri VPN background service.");
    QTest::newRow("in the socket's group, not an allowed user")
        << QStringLiteral("SocketGroup = %1").arg(nobody) << 0660u << 1
        << QStringLiteral("This user is not allowed to control the Kavri VPN tunnel.");
    QTest::newRow("allowed user") << QStringLiteral("SocketGroup = %1\nAllowedUsers = %1").arg(nobody) << 0660u << 0
                                  << QStringLiteral("off");
    // The @ marks a group, so the setting reads "AllowedUsers = @65534". The caller matches
    // through the group id it is given with --regid.
    QTest::newRow("member of an allowed group")
        << QStringLiteral("SocketGroup = %1\nAllowedUsers = @%1").arg(nobody) << 0660u << 0 << QStringLiteral("off");
}

void TunnelDaemonSecurityTest::onlyAllowedUsersAreServed()
{
    QFETCH(QString, settings);
    QFETCH(uint, socketMode);
    QFETCH(int, exitCode);
    QFETCH(QString, answer);
    m_daemon->start(settings);
    // The struct keyword is needed because the function stat() hides the type of the same name.
    struct stat socketStat
    {
    };
    QVERIFY(::stat(QFile::encodeName(m_daemon->socketPath()).constData(), &socketStat) == 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
    // socket's 0140660 becomes 0660.
    QCOMPARE(uint(socketStat.st_mode & 07777), socketMode);
    QCOMPARE(socketStat.st_uid, uid_t(0));
    // The expected mode also tells whether the row named a SocketGroup: with 0660 the socket
    // belongs to group 65534, with 0600 it stays with root's group 0.
    QCOMPARE(socketStat.st_gid, gid_t(socketMode == 0660u ? nobody : 0));
    struct stat folderStat
    {
    };
    QVERIFY(::stat(QFile::encodeName(QFileInfo(m_daemon->socketPath()).absolutePath()).constData(), &folderStat) == 0);
    // Others may pass through the folder but not write to it, so they can neither remove the
    // socket nor put their own in its place, and a refusal comes from the socket or the daemon,
    // not from the folder.
    QCOMPARE(uint(folderStat.st_mode & 07777), 0755u);

    const ChildResult result = request(QStringLiteral("KillSwitchStatus"), {},
                                       {QStringLiteral("--reuid=%1").arg(nobody),
                                        QStringLiteral("--regid=%1").arg(nobody), QStringLiteral("--clear-groups")});
    // The text is compared before the exit code, so that a failing row shows what the daemon
    // actually answered.
    QCOMPARE(QString::fromUtf8(result.standardOutput).trimmed(), answer);
    QCOMPARE(result.exitCode, exitCode);
}

// Puts decoys named like the system tools where a lookup by bare name would find them, then takes
// the daemon through connecting, blocking and disconnecting. A decoy exits with 0, so its caller
// would notice nothing; the file it appends to is the evidence.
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
    // The decoys come first and the real search path stays behind them, so a lookup by name would
    // meet a decoy before the real tool.
    environment.insert(QStringLiteral("PATH"), decoys.path() + u':' + environment.value(QStringLiteral("PATH")));
    const QString before = QDir::currentPath();
    // Covers a lookup relative to the working folder as well. It is put back right after the
    // start, so the test process is not left in a folder that is removed with the decoys.
    QDir::setCurrent(decoys.path());
    m_daemon->start({}, environment);
    QDir::setCurrent(before);

    const ChildResult configured =
        request(QStringLiteral("Configure"),
                profile(QStringLiteral("wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWc=")).toUtf8().toBase64());
    QCOMPARE(configured.exitCode, 0);
    // The real helpers did the work: the interface exists with its address.
    const ChildResult link =
        m_world->runIn(QStringLiteral("client"), ip,
                       {QStringLiteral("-4"), QStringLiteral("-br"), QStringLiteral("address"), QStringLiteral("show"),
                        QStringLiteral("dev"), m_world->value(QStringLiteral("TUNNEL_INTERFACE"))});
    QVERIFY2(link.standardOutput.contains("192.0.2.130/32"), link.standardOutput.constData());
    // These requests take the daemon through its other paths, including taking the tunnel and the
    // rules down again, before the evidence is looked at once at the end.
    QCOMPARE(request(QStringLiteral("EnableKillSwitch")).exitCode, 0);
    QCOMPARE(request(QStringLiteral("EndSession")).exitCode, 0);
    QCOMPARE(request(QStringLiteral("DisableKillSwitch")).exitCode, 0);
    QVERIFY2(!QFileInfo::exists(touched), "a decoy helper was run");
}

// Each input breaks one thing in a profile that is otherwise well formed, and each row names the
// exact answer, so a refusal for some other reason fails the row. The rows that carry a command
// would create /tmp/kavri-owned if a shell ever ran it.
void TunnelDaemonSecurityTest::hostileProfileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("answer");
    const QString key = QStringLiteral("wLJ0M6zXcPzMO0Ff+qXxK8TlTnSyZ8qEd+pGO7AcAWc=");
    const QString good = QString::fromLatin1(validProfile).arg(key, key);
    QTest::newRow("shell in the endpoint")
        << QString(good)
               .replace(u"198.51.100.2:51820"_s, u"198.51.100.2:51820;touch /tmp/kavri-owned"_s)
               .toUtf8()
               .toBase64()
        << QStringLiteral("The connection profile’s Endpoint is not an IPv4 address with a port.");
    // The same key stands in the profile twice, as private and as public key. Searching for it
    // together with "\nAddress" changes only the private one.
    QTest::newRow("command substitution as key")
        << QString(good).replace(key + u"\nAddress"_s, u"$(touch /tmp/kavri-owned)\nAddress"_s).toUtf8().toBase64()
        << QStringLiteral("The connection profile’s private key is not a 32-byte WireGuard key.");
    QTest::newRow("hook setting") << (good + u"PostUp = touch /tmp/kavri-owned\n"_s).toUtf8().toBase64()
                                  << QStringLiteral(
                                         "The connection profile has a setting this service does not support.");
    QTest::newRow("extra peer section") << (good + u"[Peer]\nPublicKey = "_s + key + u"\n"_s).toUtf8().toBase64()
                                        << QStringLiteral("The connection profile has more than one [Peer] section.");
    // 31 bytes and 32 bytes both give 44 base64 characters, so the length of the text does not
    // give this key away; only the decoded length does.
    QTest::newRow("key of 31 bytes")
        << QString(good)
               .replace(key + u"\nAddress"_s, QString::fromLatin1(QByteArray(31, 'k').toBase64()) + u"\nAddress"_s)
               .toUtf8()
               .toBase64()
        << QStringLiteral("The connection profile’s private key is not a 32-byte WireGuard key.");
    // Padded to 16385 characters before encoding, one more than 16 KiB. The text is plain ASCII,
    // so characters and bytes are the same number.
    QTest::newRow("oversized") << (good + u"#"_s.repeated(16385 - good.size())).toUtf8().toBase64()
                               << QStringLiteral("Invalid connection profile.");
    // The profile is sent as it is: its brackets and spaces are not in the base64 alphabet.
    QTest::newRow("not base64") << good.toUtf8() << QStringLiteral("The connection profile did not arrive in base64.");
    const QString reserved = QStringLiteral("Kavri VPN’s DNS servers and tunnel subnet cannot bypass the VPN.");
    // Adds lines at the end of the [Interface] section, keeping the blank line before [Peer].
    const auto withInterfaceLines = [&good](const QString &lines) {
        return QString(good).replace(u"\n\n[Peer]"_s, u'\n' + lines + u"\n\n[Peer]"_s).toUtf8().toBase64();
    };
    QTest::newRow("bypass of every address") << withInterfaceLines(u"BypassNetworks = 0.0.0.0/0"_s)
                                             << QStringLiteral("A bypass network cannot be the whole internet.");
    QTest::newRow("bypass of the DNS server")
        << withInterfaceLines(u"DNS = 198.51.100.130\nBypassNetworks = 198.51.100.128/25"_s) << reserved;
    QTest::newRow("bypass of the tunnel address")
        << withInterfaceLines(u"BypassNetworks = 192.0.2.128/26"_s) << reserved;
}

void TunnelDaemonSecurityTest::hostileProfileChangesNothing()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, answer);
    m_daemon->start({});
    // Switched on first, so that there are rules and a saved state for a refused profile to
    // disturb.
    QCOMPARE(request(QStringLiteral("EnableKillSwitch")).exitCode, 0);
    const QByteArray before = clientNetworkState();
    QFile state(m_daemon->stateFile());
    QVERIFY(state.open(QIODevice::ReadOnly));
    const QByteArray savedBefore = state.readAll();
    state.close();

    const ChildResult result = request(QStringLiteral("Configure"), input);
    QCOMPARE(result.exitCode, 1);
    // Compared whole, with its single line end, so nothing may be added to the message.
    QCOMPARE(QString::fromUtf8(result.standardOutput), answer + u'\n');
    QCOMPARE(clientNetworkState(), before);
    // Opened anew rather than rewound, so a file that was replaced under the same name is read
    // too.
    QVERIFY(state.open(QIODevice::ReadOnly));
    QCOMPARE(state.readAll(), savedBefore);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/kavri-owned")));
    // The rules live in the world's kernel and not in the daemon, so they are taken down here for
    // the next row.
    QCOMPARE(request(QStringLiteral("DisableKillSwitch")).exitCode, 0);
}

void TunnelDaemonSecurityTest::otherUsersCannotStarveRoot_data()
{
    QTest::addColumn<QString>("settings");
    QTest::newRow("not an allowed user") << QStringLiteral("SocketGroup = %1").arg(nobody);
    QTest::newRow("allowed user") << QStringLiteral("SocketGroup = %1\nAllowedUsers = %1").arg(nobody);
}

void TunnelDaemonSecurityTest::otherUsersCannotStarveRoot()
{
    QFETCH(QString, settings);
    m_daemon->start(settings);
    // Lives until the function returns, so the 20 connections stay open through all the requests
    // below.
    const HeldConnections idle(m_daemon->socketPath(), nobody, 20);
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer elapsed;
        elapsed.start();
        const ChildResult result = request(QStringLiteral("KillSwitchStatus"));
        QCOMPARE(QString::fromUtf8(result.standardOutput).trimmed(), QStringLiteral("off"));
        // The time includes starting the client program, so the limit has room for that but not
        // for waiting on the idle connections.
        QVERIFY2(elapsed.elapsed() < 2000, "root waited for another user's connections");
    }
    // The user itself is held to its share, and told so.
    const ChildResult own = request(QStringLiteral("KillSwitchStatus"), {}, asNobody);
    // The second row is the telling one: an allowed user would otherwise get 0. In the first row
    // the user is refused in any case.
    QCOMPARE(own.exitCode, 1);
}

void TunnelDaemonSecurityTest::bypassAppsAreTheRequestersOnly()
{
    // In mountinfo the file system type follows a lone dash, so this matches the type and not a
    // path that happens to contain the word.
    if (!fileContents(QStringLiteral("/proc/self/mountinfo")).contains(" - cgroup2 "))
        QSKIP("no cgroup v2 hierarchy: application bypass is unavailable here");
    m_daemon->start(QStringLiteral("SocketGroup = %1\nAllowedUsers = %1").arg(nobody));
    // A private copy of sleep, so that no other process on the machine runs from the path named in
    // the profile.
    const QString app = m_world->folder() + QStringLiteral("/bypass-sleep");
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), app));
    QVERIFY(::chmod(QFile::encodeName(app).constData(), 0755) == 0);
    ServiceProcess roots(app, {QStringLiteral("30")});
    // setpriv replaces itself with the program it starts, so the process id stays the same and can
    // be checked below. Both processes sleep 30 seconds, which has to outlast the checks.
    ServiceProcess own(QStringLiteral("/usr/bin/setpriv"), asNobody + QStringList{app, QStringLiteral("30")});
    QVERIFY(roots.process().waitForStarted() && own.process().waitForStarted());

    const QByteArray input =
        (profile(anyKey).replace(u"\n\n[Peer]"_s, u"\nBypassApp = "_s + app + u"\n\n[Peer]"_s)).toUtf8().toBase64();
    // A successful Configure prints nothing, so any text here is an error message and shows up in
    // the failure.
    QCOMPARE(QString::fromUtf8(request(QStringLiteral("Configure"), input, asNobody).standardOutput).trimmed(),
             QString());
    waitUntil([&] { return inBypassCgroup(own.process().processId()); },
              "the requester's process in the bypass cgroup");
    QTest::qWait(1200); // another sweep
    qInfo("row bypass app: the requester's process moved, root's %s",
          inBypassCgroup(roots.process().processId()) ? "moved" : "stayed");
    // Checked only after the requester's process has moved, when the daemon has shown that it
    // looks for the application.
    QVERIFY(!inBypassCgroup(roots.process().processId()));
    QCOMPARE(request(QStringLiteral("EndSession")).exitCode, 0);
}

void TunnelDaemonSecurityTest::fullDiskLeavesEveryFileWhole_data()
{
    QTest::addColumn<QString>("full");
    QTest::newRow("state folder full") << QStringLiteral("state");
    QTest::newRow("resolver file's folder full") << QStringLiteral("resolver");
    QTest::newRow("resolver file's folder full on disconnect") << QStringLiteral("resolver on disconnect");
}

// Puts the state folder and the resolver file on separate small disks, so either can be filled
// alone. A request that cannot write must fail and leave the files as they were, not cut short.
void TunnelDaemonSecurityTest::fullDiskLeavesEveryFileWhole()
{
    QFETCH(QString, full);
    const bool stateDiskFull = full == u"state";
    const SmallDisk stateDisk(*m_world, QStringLiteral("state"));
    const SmallDisk resolverDisk(*m_world, QStringLiteral("resolver"));
    const QString resolver = resolverDisk.filePath(QStringLiteral("resolv.conf"));
    const QString stateFile = stateDisk.filePath(QStringLiteral("state/state.json"));
    QFile original(resolver);
    QVERIFY(original.open(QIODevice::WriteOnly));
    original.write("nameserver 192.0.2.1\n");
    original.close();
    m_daemon->start(
        QStringLiteral("StateDir = %1\nResolvConf = %2").arg(stateDisk.filePath(QStringLiteral("state")), resolver));
    // Done while there is still room, so "on" is the state that a failed DisableKillSwitch has to
    // leave behind.
    QCOMPARE(QString::fromUtf8(request(QStringLiteral("EnableKillSwitch")).standardOutput).trimmed(),
             QStringLiteral("on"));
    // The DNS line is there to make the daemon rewrite the resolver file.
    const QByteArray input =
        profile(anyKey).replace(u"\n\n[Peer]"_s, u"\nDNS = 192.0.2.129\n\n[Peer]"_s).toUtf8().toBase64();
    // Here the connection succeeds and the disk fills up afterwards, so it is putting the original
    // resolver back that fails. The tunnel's file must stay whole, and once the filler is gone a
    // second Disconnect must still be able to bring the original back.
    if (full == u"resolver on disconnect") {
        QCOMPARE(request(QStringLiteral("Configure"), input).exitCode, 0);
        const QByteArray tunnelResolver = fileContents(resolver);
        resolverDisk.fill();
        const ChildResult disconnected = request(QStringLiteral("Disconnect"));
        qInfo("row full disk, %s: Disconnect answered %d \"%s\"", QTest::currentDataTag(), disconnected.exitCode,
              disconnected.standardOutput.trimmed().constData());
        QCOMPARE(disconnected.exitCode, 1);
        QCOMPARE(fileContents(resolver), tunnelResolver);
        QFile::remove(resolverDisk.filePath(QStringLiteral("filler")));
        QCOMPARE(request(QStringLiteral("Disconnect")).exitCode, 0);
        QCOMPARE(fileContents(resolver), QByteArray("nameserver 192.0.2.1\n"));
        // Killed here and not left to cleanup(), which runs only after the return has already
        // unmounted both disks.
        m_daemon->kill();
        return;
    }
    // Taken after the kill switch was saved and before the disk is filled, so these are the last
    // complete versions.
    const QByteArray stateBefore = fileContents(stateFile);
    const QByteArray resolverBefore = fileContents(resolver);
    (stateDiskFull ? stateDisk : resolverDisk).fill();

    const ChildResult configured = request(QStringLiteral("Configure"), input);
    const ChildResult disabled = request(QStringLiteral("DisableKillSwitch"));
    qInfo("row full disk, %s: Configure answered %d \"%s\", DisableKillSwitch %d \"%s\"", QTest::currentDataTag(),
          configured.exitCode, configured.standardOutput.trimmed().constData(), disabled.exitCode,
          disabled.standardOutput.trimmed().constData());
    QCOMPARE(configured.exitCode, 1);
    QCOMPARE(fileContents(resolver), resolverBefore);
    // DisableKillSwitch has to save its new state, so with that disk full it must fail as a whole:
    // the file and the reported status both still say "on". With the resolver's disk full its
    // result is only logged.
    if (stateDiskFull) {
        QCOMPARE(disabled.exitCode, 1);
        QCOMPARE(fileContents(stateFile), stateBefore);
        QCOMPARE(QString::fromUtf8(request(QStringLiteral("KillSwitchStatus")).standardOutput).trimmed(),
                 QStringLiteral("on"));
    }
    // Six characters after a last dot is the form Qt gives the temporary files it writes beside a
    // target. Neither "filler" nor "resolv.conf" fits the pattern, so a match is a half-written
    // file left behind.
    for (const QString &folder : {stateDisk.filePath(QStringLiteral("state")), resolverDisk.filePath({})})
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.??????")}, QDir::Files), QStringList());
    m_daemon->kill();
}

// A main function with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TunnelDaemonSecurityTest)
#include "tunnel_daemon_security_test.moc"
