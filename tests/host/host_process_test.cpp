/*
 * Runs the real programs as child processes and watches their exit codes, output and the files
 * they leave in the runtime folder. Each test gets its own runtime and config folders through the
 * environment, so that copies from different tests, or the user's own, do not meet. A file named
 * KavriVPN in the runtime folder is the sign that a copy has claimed the instance. One test takes
 * the first copy's part itself to see its window come back.
 */
#include "main_window.h"
#include "single_instance.h"

#include "await.h"
#include "channel/messenger.h"
#include "child_process.h"
#include "model_harness.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <QProcess>

#include <QSignalSpy>
#include <QtTest>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;

// The KavriVPN program as a user starts it: one copy per user, exit codes, the broken root.
class HostProcessTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Assigning a new folder drops
    // the last one, and with it any claim made there.
    void init()
    {
        m_runtime = std::make_unique<test::TempFolder>();
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime->path());
        m_environment.insert(u"XDG_CONFIG_HOME"_s, m_runtime->subfolder(u"config"_s));
    }

    void secondStartExitsAndLeavesTheFirstRunning()
    {
        QProcess first;
        first.setProcessEnvironment(m_environment);
        first.start(test::runtimeDir() + u"/KavriVPN"_s, {});
        QVERIFY(first.waitForStarted());
        // The second copy must not start before the first has its server, or it could become the
        // first copy itself.
        test::waitUntil([this] { return QFile::exists(m_runtime->filePath(u"KavriVPN"_s)); },
                        "the first copy's server");

        const test::ChildResult second =
            test::runChild(test::runtimeDir() + u"/KavriVPN"_s, {}, {}, m_environment, 20s);
        QVERIFY(second.started);
        QCOMPARE(second.exitStatus, QProcess::NormalExit);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(first.state(), QProcess::Running);
        // The first copy would run on, so it is ended and waited for before its QProcess goes out
        // of scope.
        first.kill();
        first.waitForFinished();
    }

    void secondStartBringsTheWindowBack()
    {
        // This process is the first copy, so its window can be watched.
        test::ModelHarness harness;
        // The window works with pointers to the clock and the messenger, so both are declared
        // before it and destroyed after it.
        Messenger messenger;
        AppEnvironment environment;
        environment.clock = &harness.clock;
        // The model is moved out of the harness, so this function can hand it over once.
        environment.createModel = [&harness](Clock &) { return std::move(harness.model); };
        environment.messenger = &messenger;
        environment.platform.environment.insert(u"XDG_CONFIG_HOME"_s, m_runtime->subfolder(u"config"_s));
        // The name is built from the same environment and runtime folder that the child gets. With
        // any other, the child would find no first copy and would stay running.
        SingleInstance instance(
            instanceServerName(PlatformContext{OperatingSystem::Linux, m_environment, {}}, {}, m_runtime->path()));
        QCOMPARE(instance.claim(), SingleInstance::Role::First);
        MainWindow window(environment);
        QVERIFY(window.createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)));
        connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::activate);
        QSignalSpy shown(&window, &MainWindow::shown);
        // The first showing has to be over before the window is hidden. Otherwise a late one could
        // make the last check pass without any activation.
        QVERIFY(shown.wait(10000));
        window.window()->hide();

        const test::ChildResult second =
            test::runChild(test::runtimeDir() + u"/KavriVPN"_s, {}, {}, m_environment, 20s);
        QCOMPARE(second.exitCode, 0);
        // The request reaches the window through signals, so events have to run; this check
        // handles them while it waits, for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(window.window()->isVisible(), 10000);
    }

    void kavriStartsTheClientInTheBackgroundWhenNoneRuns()
    {
        // The XDG rules want the runtime folder open to its owner alone, which is mode 0700.
        QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_environment.insert(u"XDG_DATA_HOME"_s, m_runtime->subfolder(u"data"_s));
        const test::ChildResult status =
            test::runChild(test::runtimeDir() + u"/kavri"_s, {u"status"_s}, {}, m_environment, 60s);
        QVERIFY2(status.exitCode == 0, status.standardError.constData());
        QVERIFY2(status.standardOutput.startsWith("Status:        Disconnected\n"), status.standardOutput.constData());

        // The client it started keeps running, with the lock that names it.
        QFile lock(m_runtime->filePath(u"KavriVPN.lock"_s));
        QVERIFY(lock.open(QIODevice::ReadOnly));
        // The first line of the lock file is the process id of the copy that holds it.
        const qint64 pid = lock.readLine().trimmed().toLongLong();
        QVERIFY(pid > 0);
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(pid));
        QVERIFY(commandLine.open(QIODevice::ReadOnly));
        // Linux separates the arguments in cmdline with NUL bytes. value() gives an empty entry
        // when there are too few, so the checks fail without an index out of range.
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        QVERIFY(arguments.value(0).endsWith("/KavriVPN"));
        QCOMPARE(arguments.value(1), QByteArray("--background"));
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        // The client was started by kavri and is no child of this test, so it cannot be waited
        // for. Signal 0 sends nothing; the call fails once the process is gone.
        test::waitUntil([pid] { return ::kill(pid_t(pid), 0) != 0; }, "the client's end");
    }

    void wrongOptionsExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // KavriVPN takes no plain arguments, so a verb that belongs to kavri is refused like an
        // unknown option.
        QTest::newRow("unknown option") << QStringList{u"--window"_s};
        QTest::newRow("an argument") << QStringList{u"connect"_s};
    }
    void wrongOptionsExitWithTwo()
    {
        QFETCH(QStringList, arguments);
        const test::ChildResult result =
            test::runChild(test::runtimeDir() + u"/KavriVPN"_s, arguments, {}, m_environment, 20s);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.standardError.endsWith("Try “KavriVPN --help”.\n"), result.standardError.constData());
        QVERIFY(!QFile::exists(m_runtime->filePath(u"KavriVPN"_s))); // it never claimed the instance
    }

    void helpDescribesEveryOption()
    {
        const test::ChildResult help =
            test::runChild(test::runtimeDir() + u"/KavriVPN"_s, {u"--help"_s}, {}, m_environment, 20s);
        QCOMPARE(help.exitCode, 0);
        // The two spaces after each name match the column of the option list, so a mention in
        // running text does not count.
        for (const char *option : {"--background  ", "--help  ", "--version  "})
            QVERIFY2(help.standardOutput.contains(option), option);
    }

    void brokenRootExitsWithOne()
    {
        const test::ChildResult result =
            test::runChild(test::testBinaryDir() + u"/broken_root_host"_s, {}, {}, m_environment, 20s);
        QVERIFY(result.started);
        QCOMPARE(result.exitStatus, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.standardError.contains("Failed to create view controller.\n"),
                 result.standardError.constData());
        // The failed copy released its claim: the next start is a first copy again.
        QVERIFY(!QFile::exists(m_runtime->filePath(u"KavriVPN"_s)));
    }

private:
    std::unique_ptr<test::TempFolder> m_runtime;
    QProcessEnvironment m_environment;
};

// This main function makes a GUI application, which the test with its own MainWindow needs.
QTEST_MAIN(HostProcessTest)
#include "host_process_test.moc"
