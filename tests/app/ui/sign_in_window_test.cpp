/*
 * Walks through a whole sign-in with key presses in the app's window, talking to an account
 * service started as a child process. The service's output supplies what the test cannot know
 * beforehand: first its port, then the sign-in code. The steps depend on each other: the address
 * is sent, the code is read and typed, and the account then appears in the model. Requests run on
 * the test's own event loop, so the test waits on conditions between the steps.
 */
#include "account/account_client.h"
#include "channel/messenger.h"
#include "find_named.h"
#include "tunnel/windows_tunnel_runtime.h"
#include "ui/app_entry.h"
#include "ui/kavri_vpn_app.h"
#include "vpn_model/vpn_model.h"

#include "await.h"
#include "child_process.h"
#include "core/clock.h"
#include "temp_folder.h"
#include "test_paths.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;

namespace {

// The keys go to the window and end up at whichever item has the focus, so focus the field first.
// toLatin1() limits this to Latin-1 text.
void typeText(QWindow *window, const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

// A user signs in through the real window against the development account service, with the
// real storage helper and the simulated tunnel service.
class SignInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signInThroughTheWindow()
    {
        // Declared first and so destroyed last, after the service and the app that keep their
        // files in it.
        test::TempFolder folder;
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The port
        // really in use is read from the service's output below.
        test::ServiceProcess service(test::runtimeDir() + u"/kavri-account-service"_s,
                                     {u"--port"_s, u"0"_s, u"--state"_s, folder.subfolder(u"service"_s)});
        const QString port =
            service.waitForLine(QRegularExpression(u"listening on https://127.0.0.1:(\\d+)"_s)).captured(1);

        PlatformContext platform;
        platform.os = OperatingSystem::Linux;
        platform.executableDir = test::runtimeDir();
        platform.environment = QProcessEnvironment::systemEnvironment();
        // Data, settings and tunnel state are redirected to the temporary folder, so the test
        // neither reads nor changes those of the user running it.
        platform.environment.insert(u"XDG_DATA_HOME"_s, folder.subfolder(u"data"_s));
        platform.environment.insert(u"XDG_CONFIG_HOME"_s, folder.subfolder(u"config"_s));
        platform.environment.insert(u"KAVRI_TUNNEL_STATE_DIR"_s, folder.subfolder(u"tunnel"_s));

        SystemClock clock;
        Messenger messenger;
        AppEnvironment environment;
        environment.clock = &clock;
        environment.messenger = &messenger;
        environment.platform = platform;
        // Platform and port are captured by value, so the function does not depend on the lifetime
        // of these locals.
        environment.createModel = [platform, port](Clock &modelClock) {
            return std::make_unique<VpnModel>(modelClock,
                                              std::make_unique<AccountClient>(platform, u"https://localhost:"_s + port),
                                              std::make_unique<WindowsTunnelRuntime>(modelClock, platform));
        };
        QQmlEngine engine;
        const std::unique_ptr<QQuickWindow> root = startKavriVpnApp(engine, environment);
        QQuickWindow *window = root.get();
        QVERIFY(window);
        window->show();
        window->requestActivate();
        // Key presses reach the focused item only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(window));
        VpnShell *shell = KavriVpnApp::of(&engine)->shell();
        test::waitUntil([shell] { return shell->model() && !shell->model()->loading(); }, "start-up");

        // A screen is made while its page is, and shows once that is done.
        QQuickItem *email = nullptr;
        test::waitUntil(
            [&] {
                // Looked up again on each pass, as the item may not exist yet; the last result
                // stays in email for the steps below.
                email = test::findItem(window->contentItem(), u"emailInput"_s);
                return email && email->isVisible();
            },
            "the sign-in form");
        email->forceActiveFocus();
        typeText(window, u"ana@example.com"_s);
        // Checked before Return, so a lost key press shows up here and not as a refused address.
        QCOMPARE(email->property("text").toString(), u"ana@example.com"_s);
        QTest::keyClick(window, Qt::Key_Return);
        // The request runs on this event loop; the service prints the code once it has answered.
        test::waitUntil([shell] { return !shell->model()->challengeId().isEmpty() && !shell->model()->busy(); },
                        "the code request");
        const QString code =
            service.waitForLine(QRegularExpression(u"code for ana@example.com: (\\d{6})"_s)).captured(1);

        QQuickItem *codeField = test::findItem(window->contentItem(), u"codeInput"_s);
        QVERIFY(codeField);
        // Typing before the focus has moved would send the digits to another item.
        test::waitUntil([codeField] { return codeField->isVisible() && codeField->hasActiveFocus(); },
                        "the code field with the focus");
        // With the code 012345 the keys are x0123459, and the field must end up with 012345.
        typeText(window, u"x"_s + code + u"9"_s); // a letter and a seventh digit cannot be typed
        QCOMPARE(codeField->property("text").toString(), code);
        QTest::keyClick(window, Qt::Key_Return);

        test::waitUntil([shell] { return shell->model()->account().has_value() && !shell->model()->busy(); },
                        "signed in", 30s);
        QCOMPARE(shell->model()->account()->value(u"email"_s).toString(), u"ana@example.com"_s);
        // All four pages, Usage and Account included, are offered once there is an account.
        QCOMPARE(shell->property("visiblePages").toList().size(), 4);
        // Disposed while the clock, messenger and service still exist, since the model's running
        // flows may use them until they end.
        shell->dispose();
        QTest::qWait(500); // the model's flows see the disposal and end
    }
};

QTEST_MAIN(SignInWindowTest)
#include "sign_in_window_test.moc"
