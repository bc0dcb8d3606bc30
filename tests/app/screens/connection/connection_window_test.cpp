/*
 * Takes a user from start-up through sign-in, connect and disconnect in the real window, with
 * helper programs running as child processes. The account service and the IP echo service start
 * first, because their ports go into the model that the shell creates later. The tunnel state
 * folder links the echo service to the simulated tunnel, and the tunnel address is given to both
 * the account service and the runtime. Sign-in goes through the model, whereas connecting and
 * disconnecting are mouse clicks. Afterwards the shell is disposed and the telemetry child must
 * end.
 */
#include "account/account_client.h"
#include "channel/messenger.h"
#include "tunnel/windows_tunnel_runtime.h"
#include "ui/app_entry.h"
#include "ui/kavri_vpn_app.h"
#include "ui/vpn_shell.h"
#include "vpn_model/vpn_model.h"

#include "await.h"
#include "child_process.h"
#include "find_named.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;

namespace {

// The address the simulated tunnel holds: on loopback, so the bound egress request can leave.
const QString tunnelAddress = u"127.77.0.2"_s;

// Whether a child process of this test runs the program `name` (reaped children are gone).
bool childRuns(const QString &name)
{
    // Linux lists children per thread and not per process, so the children files of all threads
    // have to be read.
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + u"/children"_s));
        // A thread can end between the listing and this open, in which case its file is gone and
        // is skipped.
        if (!children.open(QIODevice::ReadOnly))
            continue;
        // The ids are separated by spaces with one at the end, so the last piece is empty and is
        // ruled out below.
        for (const QByteArray &pid : children.readAll().split(' ')) {
            // The comm file holds the program name followed by a newline, hence the trimming. The
            // kernel cuts it to 15 characters, so a longer name passed to childRuns would not
            // match.
            QFile comm(u"/proc/"_s + QString::fromLatin1(pid.trimmed()) + u"/comm"_s);
            if (!pid.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) &&
                comm.readAll().trimmed() == name.toLatin1())
                return true;
        }
    }
    return false;
}

// The services are started with port 0, which lets the system pick a free one. Waiting for this
// line gives the actual number and also shows that the service is listening.
QString port(test::ServiceProcess &service)
{
    return service.waitForLine(QRegularExpression(u"listening on https://127.0.0.1:(\\d+)"_s)).captured(1);
}

} // namespace

// A user connects through the real window: the development account service, the storage helper,
// the simulated tunnel service with its telemetry, and the IP echo service for the egress check.
class ConnectionWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectThroughTheWindow()
    {
        // Declared before the services, so it is destroyed after the processes that keep their
        // state in it.
        test::TempFolder folder;
        // Used twice: the echo service gets it as an argument and the tunnel gets it through the
        // environment, so both work on the same state.
        const QString tunnelState = folder.subfolder(u"tunnel"_s);
        test::ServiceProcess account(test::runtimeDir() + u"/kavri-account-service"_s,
                                     {u"--port"_s, u"0"_s, u"--state"_s, folder.subfolder(u"service"_s),
                                      u"--tunnel-address"_s, tunnelAddress, u"--assignment-polls"_s, u"0"_s});
        const QString accountPort = port(account);
        test::ServiceProcess echo(test::runtimeDir() + u"/kavri-ip-echo"_s,
                                  {u"--port"_s, u"0"_s, u"--tunnel-state"_s, tunnelState});
        const QString echoPort = port(echo);

        PlatformContext platform;
        platform.os = OperatingSystem::Linux;
        platform.executableDir = test::runtimeDir();
        platform.environment = QProcessEnvironment::systemEnvironment();
        // Data and settings go to the temporary folder, which keeps the run apart from the XDG
        // folders of the user who starts it.
        platform.environment.insert(u"XDG_DATA_HOME"_s, folder.subfolder(u"data"_s));
        platform.environment.insert(u"XDG_CONFIG_HOME"_s, folder.subfolder(u"config"_s));
        platform.environment.insert(u"KAVRI_TUNNEL_STATE_DIR"_s, tunnelState);
        platform.environment.insert(u"KAVRI_TELEMETRY_INTERVAL_MS"_s, u"200"_s);

        // The environment holds plain pointers to the clock and the messenger, so both are
        // declared ahead of the engine and the window and outlive them.
        SystemClock clock;
        Messenger messenger;
        AppEnvironment environment;
        environment.clock = &clock;
        environment.messenger = &messenger;
        environment.platform = platform;
        // Called later by the shell, so the platform and the ports are captured by value.
        environment.createModel = [platform, accountPort, echoPort](Clock &modelClock) {
            WindowsTunnelRuntime::Options options;
            options.echoHost = u"localhost:"_s + echoPort;
            // Reports the loopback address as the one the interface holds, in place of asking the
            // system.
            options.interfaceAddresses = [] { return QStringList{tunnelAddress}; };
            return std::make_unique<VpnModel>(
                modelClock, std::make_unique<AccountClient>(platform, u"https://localhost:"_s + accountPort),
                std::make_unique<WindowsTunnelRuntime>(modelClock, platform, options));
        };
        // The engine has to outlive the window created with it, and the reverse order of
        // destruction takes care of that.
        QQmlEngine engine;
        const std::unique_ptr<QQuickWindow> root = startKavriVpnApp(engine, environment);
        QQuickWindow *window = root.get();
        QVERIFY(window);
        window->resize(1000, 800);
        window->show();
        // The shell waits for a first frame before it makes its model, so without an exposed
        // window the next wait would not end well.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        VpnShell *shell = KavriVpnApp::of(&engine)->shell();
        // The shell makes its model once the first frame is on screen.
        test::waitUntil([shell] { return shell->model() && !shell->model()->loading(); }, "start-up");
        VpnModel *model = shell->model();

        // Signing in has its own window test; here it only leads to the connection screen.
        test::waitUntil([model] { return !model->busy(); }, "idle after start-up");
        // The steps must follow in this order: the code request opens a challenge, the service
        // prints the code for it, and signIn sends that code back.
        model->sendCode(u"ana@example.com"_s);
        test::waitUntil([model] { return !model->challengeId().isEmpty() && !model->busy(); }, "the code request");
        // No mail is involved; the six digits are taken from the output of the account service.
        const QString code =
            account.waitForLine(QRegularExpression(u"code for ana@example.com: (\\d{6})"_s)).captured(1);
        model->signIn(code);
        test::waitUntil([model] { return model->account().has_value() && !model->busy(); }, "signed in", 30s);

        // Looks the label up again on each call, because the shown screen changes during the run.
        // While no such label is visible the result is an empty text.
        const auto title = [window] {
            QQuickItem *label = test::findShown(window->contentItem(), u"statusTitle"_s);
            return label ? label->property("text").toString() : QString();
        };
        test::waitUntil([&] { return title() == u"Disconnected"_s; }, "the connection screen");
        QQuickItem *button = test::findShown(window->contentItem(), u"mainButton"_s);
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), u"Connect"_s);

        // Starts with the title already on screen, so the list begins with Disconnected even if
        // the first change signal comes with the next title.
        QStringList titles{title()};
        QObject::connect(model, &VpnModel::changed, window, [&] {
            if (titles.last() != title())
                titles.append(title());
        });
        // A real click at the centre of the button, converted from item to window coordinates, so
        // something covering the button would make the test fail.
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(button->boundingRect().center()).toPoint());
        // Being protected is not enough; the model must also have finished its work before the
        // button is used again.
        test::waitUntil([model] { return model->isProtected() && !model->busy(); }, "protected", 60s);

        QCOMPARE(titles.join(u" | "_s),
                 u"Disconnected | Preparing your connection | Connecting | "
                 u"Checking protection | You\u2019re protected"_s);
        QCOMPARE(button->property("text").toString(), u"Disconnect"_s);
        QQuickItem *exit = test::findShown(window->contentItem(), u"locationLine"_s);
        QVERIFY(exit);
        QVERIFY(exit->property("text").toString().startsWith(u"Verified IPv4 exit \u00b7 "_s));

        // The same button now reads Disconnect. Its position is worked out again, as the layout
        // may have moved since the first click.
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(button->boundingRect().center()).toPoint());
        test::waitUntil([&] { return title() == u"Disconnected"_s && !model->busy(); }, "disconnected", 60s);
        // Ends the model along with the shell, so neither may be used after this point.
        shell->dispose();
        // The disposed runtime kills its telemetry child; the loop that read it ends once this
        // event loop has reaped the child.
        test::waitUntil([] { return !childRuns(u"telemetry"_s); }, "the telemetry child to end");
        // Handles the events still queued after the child has gone, while the engine and the
        // window exist.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(ConnectionWindowTest)
#include "connection_window_test.moc"
