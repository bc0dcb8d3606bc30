/*
 * Tests the test helpers themselves: awaiting a coroutine's result or failure, the watchdog on a
 * hung await, temporary folders, child services and the development certificate files. Two small
 * coroutines sleep on a virtual clock and then return or throw, and the tests advance that clock
 * from inside the awaiting event loop. The hung await runs in a separate program, since its
 * failure is the expected outcome.
 */
#include "await.h"
#include "child_process.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "virtual_clock.h"

#include "core/errors.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Holds the clock by reference across the sleep, so the clock must outlive the task.
QCoro::Task<int> answerAfter(kavri::Clock &clock)
{
    co_await clock.sleep(5s);
    co_return 42;
}

QCoro::Task<> failAfter(kavri::Clock &clock)
{
    co_await clock.sleep(1s);
    throw kavri::AccountError(QStringLiteral("Session ended."), 401);
}

} // namespace

class TestSupportTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void awaitReturnsTheResult()
    {
        kavri::test::VirtualClock clock;
        // Queued rather than called directly: it runs in awaitTask's event loop, after the
        // coroutine has registered its sleep. Advancing first would put the sleep's due time at
        // 10s, and nothing would reach it.
        QTimer::singleShot(0, [&] { clock.advance(5s); });
        QCOMPARE(kavri::test::awaitTask(answerAfter(clock)), 42);
    }

    void awaitRethrowsTheFailure()
    {
        kavri::test::VirtualClock clock;
        QTimer::singleShot(0, [&] { clock.advance(1s); });
        try {
            kavri::test::awaitTask(failAfter(clock));
            QFAIL("the failure was swallowed");
        } catch (const kavri::AccountError &error) {
            QCOMPARE(error.message(), QStringLiteral("Session ended."));
            QCOMPARE(error.status(), std::optional<int>(401));
        }
    }

    void hungAwaitFailsItsTestWithinTheWatchdog()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // The 30s limit is far above the probe's own 300 ms, so a timeout here means the probe's
        // watchdog did not work.
        const auto result = kavri::test::runChild(kavri::test::testBinaryDir() + QStringLiteral("/hung_await_probe"),
                                                  {}, {}, QProcessEnvironment::systemEnvironment(), 30s);
        QVERIFY(result.started);
        QVERIFY2(!result.timedOut, "the probe hung instead of failing");
        // Either a crash or a nonzero exit code counts as the probe failing.
        QVERIFY(result.exitStatus != QProcess::NormalExit || result.exitCode != 0);
        const QByteArray output = result.standardOutput + result.standardError;
        QVERIFY2(output.contains("a sleep on a clock nobody advances did not finish within 300 ms"),
                 output.constData());
        QVERIFY(elapsed.elapsed() < 20'000);
    }

    void tempFolderIsRemovedWithEverythingInIt()
    {
        QString path;
        {
            kavri::test::TempFolder folder;
            path = folder.subfolder(QStringLiteral("state/nested"));
            // Declared after the folder, so it is closed before the folder is removed at the end
            // of this scope.
            QFile file(path + QStringLiteral("/f"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void serviceLineIsAwaited()
    {
        // The final sleep keeps the shell alive, so the second wait below runs into its 200ms
        // limit instead of meeting an ended program; both cases throw WatchdogExpired.
        kavri::test::ServiceProcess service(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo starting; sleep 0.1; echo 'listening on 4711'; sleep 30")});
        const auto match = service.waitForLine(QRegularExpression(QStringLiteral("^listening on (\\d+)$")));
        QCOMPARE(match.captured(1), QStringLiteral("4711"));
        QVERIFY_THROWS_EXCEPTION(kavri::test::WatchdogExpired,
                                 service.waitForLine(QRegularExpression(QStringLiteral("never")), 200ms));
    }

    void developmentTrustExists()
    {
        QVERIFY(QFileInfo::exists(kavri::test::developmentCaFile()));
        QVERIFY(QFileInfo::exists(kavri::test::developmentServerCertificate()));
        // Masks out all but the two read bits: mode 0600 leaves nothing and passes, 0640 leaves
        // ReadGroup and fails.
        QCOMPARE(QFileInfo(kavri::test::developmentServerKey()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestSupportTest)
#include "test_support_test.moc"
