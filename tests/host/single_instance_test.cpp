/*
 * Checks how copies of the program agree on which is first, and whom the first one listens to. A
 * lock file beside the socket path decides the role, and a later copy reaches the first through
 * the socket. Most tests hold both sides in this one process, so messages are handled only while
 * the event loop runs. Where another user has to speak, sendAs() forks a child that changes its
 * user id, which needs root, and those tests are skipped without it.
 */
#include "single_instance.h"

#include "temp_folder.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;

namespace {

// Sends `line` to the server at `path` from a child process running as `uid`; the child exits 0
// when it got any answer before the server hung up, 1 when none, 2 when it could not connect.
int sendAs(uid_t uid, const QByteArray &path, const QByteArray &line)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once setuid() has given up root, setgid() would be refused. Exit
        // code 3 keeps a failure here apart from the results of the exchange.
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        // Plain system calls and _exit() from here on: the child is a copy of a running Qt process
        // and must not touch its event loop or run its clean-up.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and one byte is held back, so the path stays terminated even if
        // it had to be cut.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(2);
        if (::write(socket, line.constData(), size_t(line.size())) != line.size())
            ::_exit(2);
        // read() blocks until data or the hang-up. Any bytes count as an answer; 0 at the hang-up,
        // or an error, counts as none.
        char answer[64];
        ::_exit(::read(socket, answer, sizeof answer) > 0 ? 0 : 1);
    }
    // Polled without blocking, with 10 ms of event loop between polls. A blocking waitpid() would
    // stop the server that the child is waiting for.
    int status = 0;
    // The server answers on this process's event loop.
    while (::waitpid(child, &status, WNOHANG) == 0)
        QTest::qWait(10);
    // -1 when a signal ended the child, which none of the expected results matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An empty `runtimeDir` leaves the variable unset, which is a different case from setting it to an
// empty string.
PlatformContext platform(OperatingSystem os, const QString &runtimeDir)
{
    PlatformContext context;
    context.os = os;
    if (!runtimeDir.isEmpty())
        context.environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir);
    return context;
}
} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverName_data()
    {
        QTest::addColumn<PlatformContext>("context");
        QTest::addColumn<QString>("name");
        QTest::newRow("linux") << platform(OperatingSystem::Linux, {}) << u"/run/user/1000/KavriVPN"_s;
        // The runtime folder comes from the private location, never from the variable alone.
        QTest::newRow("variable elsewhere")
            << platform(OperatingSystem::Linux, u"/tmp"_s) << u"/run/user/1000/KavriVPN"_s;
        // Windows gets a plain name with the user id in it, "KavriVPN" plus "-1000", and no
        // folder, so the private location passed in does not show.
        QTest::newRow("windows") << platform(OperatingSystem::Windows, {}) << u"KavriVPN-1000"_s;
    }
    void serverName()
    {
        QFETCH(PlatformContext, context);
        QFETCH(QString, name);
        QCOMPARE(instanceServerName(context, u"1000"_s, u"/run/user/1000"_s), name);
    }

    // A lock planted by another user (here: a live lock handed to "nobody") is not a running copy.
    void aLockOfAnotherUserIsNotHonoured()
    {
        test::TempFolder folder;
        const QString name = folder.filePath(u"KavriVPN"_s);
        QLockFile planted(name + u".lock"_s);
        // Held by this running process, so the lock is not stale. Only its owner can give a reason
        // to refuse it.
        QVERIFY(planted.tryLock(0));
        if (::chown(QFile::encodeName(name + u".lock"_s).constData(), 65534, 65534) != 0)
            QSKIP("handing a file to another user needs root");
        SingleInstance first(name);
        QCOMPARE(first.claim(100ms), SingleInstance::Role::First);
        // The planted file belonged to 65534, so finding this user as the owner shows that the
        // lock file was replaced and not merely ignored.
        QCOMPARE(QFileInfo(name + u".lock"_s).ownerId(), ::getuid());
    }

    void laterCopyActivatesTheFirst()
    {
        test::TempFolder folder;
        const QString name = folder.filePath(u"KavriVPN"_s);
        SingleInstance first(name);
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);

        SingleInstance later(name);
        QCOMPARE(later.claim(), SingleInstance::Role::Later);
        // The spy counts only signals that arrive during the wait, so the first copy must handle
        // the message here, after claim() has already returned in the later one.
        QVERIFY(activations.wait(5000));
        QCOMPARE(activations.size(), 1);
    }

    void laterCopyEndsWhenTheFirstCannotBeReached()
    {
        test::TempFolder folder;
        const QString name = folder.filePath(u"KavriVPN"_s);
        QLockFile held(name + u".lock"_s); // a first copy that has its lock but no server yet
        QVERIFY(held.tryLock(0));
        SingleInstance later(name);
        // The lock alone settles the role. With no server to reach, the later copy gives up after
        // its short wait and still must not become a second first one.
        QCOMPARE(later.claim(100ms), SingleInstance::Role::Later);
    }

    void leftoversOfACrashedCopyAreTakenOver()
    {
        test::TempFolder folder;
        const QString name = folder.filePath(u"KavriVPN"_s);
        // An ordinary file in the socket's place and no lock beside it: a file at that path must
        // neither pass for a running copy nor keep the new one from listening.
        QFile socketLeftover(name);
        QVERIFY(socketLeftover.open(QIODevice::WriteOnly));
        socketLeftover.close();
        SingleInstance first(name);
        QCOMPARE(first.claim(), SingleInstance::Role::First);
    }

    void aPeerOfAnotherUserIsNotHeard()
    {
        if (::getuid() != 0)
            QSKIP("needs root to speak as another user");
        test::TempFolder folder;
        const QString name = folder.filePath(u"KavriVPN"_s);
        SingleInstance first(name);
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        int requests = 0;
        // Counts each request that gets as far as the handler and answers at once, so a refused
        // peer shows up both as no answer and as an unchanged count.
        first.setCommandHandler([&requests](QByteArray) -> QCoro::Task<QByteArray> {
            ++requests;
            co_return QByteArrayLiteral("{}\n");
        });
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        // Opened up here only, so that nothing but the credentials check stands in the way.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::Permissions(0x7777)));
        // Each hex digit is one class of Qt's permission flags, and 6 is read and write.
        // Connecting to a Unix socket needs the write right.
        QVERIFY(QFile::setPermissions(name, QFile::Permissions(0x6666)));
        const uid_t nobody = 65534;
        // It has to be 1 and not 2: the peer did connect and send its line, so the silence comes
        // from the server and not from file permissions.
        QCOMPARE(sendAs(nobody, QFile::encodeName(name), SingleInstance::activationMessage()), 1);
        QCOMPARE(sendAs(nobody, QFile::encodeName(name), "{\"verb\":\"status\",\"arguments\":[]}\n"), 1);
        QCOMPARE(activations.size(), 0);
        QCOMPARE(requests, 0);
        // This user's own request is answered.
        QCOMPARE(sendAs(::getuid(), QFile::encodeName(name), "{\"verb\":\"status\",\"arguments\":[]}\n"), 0);
        // Shows that the zeros above mean something: the handler was in place, and the same line
        // from this user reaches it.
        QCOMPARE(requests, 1);
    }

    void otherMessagesAreIgnored()
    {
        test::TempFolder folder;
        const QString name = folder.filePath(u"KavriVPN"_s);
        SingleInstance first(name);
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QLocalSocket stranger;
        stranger.connectToServer(name);
        QVERIFY(stranger.waitForConnected(2000));
        // One long run without a newline, so it never forms a line that could be compared with the
        // activation message.
        stranger.write(QByteArray(4096, 'x'));
        QVERIFY(stranger.waitForBytesWritten(2000));
        // Runs the event loop while it waits, which lets the server read the bytes and hang up.
        // Only then is the count below final.
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(activations.size(), 0);
    }
};

// Local sockets and timers need no more than a core application, so these tests run without a
// display.
QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
