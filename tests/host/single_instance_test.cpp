#include "single_instance.h"

#include "temp_folder.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;

namespace {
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
        QVERIFY(planted.tryLock(0));
        if (::chown(QFile::encodeName(name + u".lock"_s).constData(), 65534, 65534) != 0)
            QSKIP("handing a file to another user needs root");
        SingleInstance first(name);
        QCOMPARE(first.claim(100ms), SingleInstance::Role::First);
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
        QCOMPARE(later.claim(100ms), SingleInstance::Role::Later);
    }

    void leftoversOfACrashedCopyAreTakenOver()
    {
        test::TempFolder folder;
        const QString name = folder.filePath(u"KavriVPN"_s);
        QFile socketLeftover(name);
        QVERIFY(socketLeftover.open(QIODevice::WriteOnly));
        socketLeftover.close();
        SingleInstance first(name);
        QCOMPARE(first.claim(), SingleInstance::Role::First);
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
        stranger.write(QByteArray(4096, 'x'));
        QVERIFY(stranger.waitForBytesWritten(2000));
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(activations.size(), 0);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
