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

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;

// The KavriVPN program as a user starts it: one copy per user, exit codes, the broken root.
class HostProcessTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        test::waitUntil([this] { return QFile::exists(m_runtime->filePath(u"KavriVPN"_s)); },
                        "the first copy's server");

        const test::ChildResult second =
            test::runChild(test::runtimeDir() + u"/KavriVPN"_s, {}, {}, m_environment, 20s);
        QVERIFY(second.started);
        QCOMPARE(second.exitStatus, QProcess::NormalExit);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }

    void secondStartBringsTheWindowBack()
    {
        // This process is the first copy, so its window can be watched.
        test::ModelHarness harness;
        Messenger messenger;
        AppEnvironment environment;
        environment.clock = &harness.clock;
        environment.createModel = [&harness](Clock &) { return std::move(harness.model); };
        environment.messenger = &messenger;
        environment.platform.environment.insert(u"XDG_CONFIG_HOME"_s, m_runtime->subfolder(u"config"_s));
        SingleInstance instance(
            instanceServerName(PlatformContext{OperatingSystem::Linux, m_environment, {}}, {}, m_runtime->path()));
        QCOMPARE(instance.claim(), SingleInstance::Role::First);
        MainWindow window(environment);
        QVERIFY(window.createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)));
        connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::activate);
        QSignalSpy shown(&window, &MainWindow::shown);
        QVERIFY(shown.wait(10000));
        window.window()->hide();

        const test::ChildResult second =
            test::runChild(test::runtimeDir() + u"/KavriVPN"_s, {}, {}, m_environment, 20s);
        QCOMPARE(second.exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(window.window()->isVisible(), 10000);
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

QTEST_MAIN(HostProcessTest)
#include "host_process_test.moc"
