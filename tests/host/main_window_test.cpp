/*
 * Drives the real MainWindow on scripted services and checks when it appears and what closing it
 * does. Each test gets a fresh environment from init(), builds a window from it and, where closing
 * matters, hands it a tray icon with fixed answers. Those answers select the outcome: hidden,
 * ended with the closed signal, or left open for the app's own exit flow. The window becomes
 * visible only once the event loop has rendered a frame, so tests wait for the shown signal before
 * they act on it.
 */
#include "main_window.h"

#include "channel/messenger.h"
#include "model_harness.h"
#include "temp_folder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// A tray icon whose two answers are fixed when it is made. By default it doesn't pass the close on
// to the app, so (false) lets the close end the program and (false, true) keeps the window open.
class ScriptedTrayIcon final : public TrayIcon
{
public:
    explicit ScriptedTrayIcon(bool hide, bool toTheApp = false) : m_hide(hide), m_toTheApp(toTheApp) {}
    bool hideOnClose() override
    {
        ++asked;
        return m_hide;
    }
    bool closeThroughTheApp() override { return m_toTheApp; }
    // Counts the questions, so a test can tell that one close asks exactly once.
    int asked = 0;

private:
    bool m_hide;
    bool m_toTheApp;
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_config = std::make_unique<test::TempFolder>();
        m_harness = std::make_unique<test::ModelHarness>();
        // Starts from a blank environment, which drops the pointer to the previous test's clock
        // and the broken root that brokenRootFails() sets.
        m_environment = AppEnvironment();
        m_environment.clock = &m_harness->clock;
        // The model is moved out of the harness, so the environment can supply one window per
        // test. The harness itself must stay, as its clock is still in use.
        m_environment.createModel = [this](Clock &) { return std::move(m_harness->model); };
        m_environment.messenger = &m_messenger;
        m_environment.platform.os = OperatingSystem::Linux;
        // Keeps what the window reads or stores under the configuration folder away from the
        // user's own.
        m_environment.platform.environment.insert(u"XDG_CONFIG_HOME"_s, m_config->path());
    }

    void createdHiddenAndShownAfterTheFirstFrame()
    {
        MainWindow window(m_environment);
        QVERIFY(window.createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)));
        QQuickWindow *quick = window.window();
        QVERIFY(quick);
        QVERIFY(!quick->isVisible());
        QCOMPARE(quick->title(), u"Kavri VPN"_s);
        QCOMPARE(quick->geometry(), QRect(10, 10, 1040, 760));

        // -1 means "not shown yet", so only the first time the window becomes visible is recorded.
        int framesWhenShown = -1;
        int frames = 0;
        // Direct, so that the count goes up as the frame is rendered. A queued call could come
        // after the window was shown and leave the count one short.
        connect(
            quick, &QQuickWindow::afterRendering, this, [&frames] { ++frames; }, Qt::DirectConnection);
        connect(quick, &QWindow::visibleChanged, this, [&](bool visible) {
            if (visible && framesWhenShown < 0)
                framesWhenShown = frames;
        });
        QSignalSpy shown(&window, &MainWindow::shown);
        QVERIFY(shown.wait(10000));
        QVERIFY(quick->isVisible());
        QVERIFY(window.firstFrameShown());
        // 0 would mean the window was shown before anything was drawn, 2 or more that it stayed
        // hidden longer than needed.
        QCOMPARE(framesWhenShown, 1);
    }

    void closeWithoutTrayIconEndsTheProgram()
    {
        MainWindow window(m_environment);
        QVERIFY(createAndShow(window));
        QSignalSpy closed(&window, &MainWindow::closed);
        window.window()->close();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!window.window()->isVisible());
    }

    void closeHidesWhileTheTrayIconAgrees()
    {
        MainWindow window(m_environment);
        auto icon = std::make_unique<ScriptedTrayIcon>(true);
        // Ownership goes to the window below; this plain pointer is kept to read the count and is
        // good only while the window holds the icon.
        ScriptedTrayIcon *tray = icon.get();
        QVERIFY(createAndShow(window, std::move(icon)));
        QSignalSpy closed(&window, &MainWindow::closed);

        window.window()->close();
        QCOMPARE(tray->asked, 1);
        // No closed signal: the window is hidden, but the program goes on.
        QCOMPARE(closed.size(), 0);
        QVERIFY(!window.window()->isVisible());

        window.activate(); // a second start or the tray icon brings it back
        QVERIFY(window.window()->isVisible());
    }

    void closeEndsWhenTheTrayIconCannotHide()
    {
        MainWindow window(m_environment);
        QVERIFY(createAndShow(window, std::make_unique<ScriptedTrayIcon>(false)));
        QSignalSpy closed(&window, &MainWindow::closed);
        window.window()->close();
        QCOMPARE(closed.size(), 1);
    }

    void closeStaysWhileTheAppsExitFlowRuns()
    {
        MainWindow window(m_environment);
        QVERIFY(createAndShow(window, std::make_unique<ScriptedTrayIcon>(false, true)));
        QSignalSpy closed(&window, &MainWindow::closed);
        window.window()->close();
        QCOMPARE(closed.size(), 0);
        QVERIFY(window.window()->isVisible());
    }

    void activateRestoresAMinimisedWindow()
    {
        MainWindow window(m_environment);
        QVERIFY(createAndShow(window));
        window.window()->showMinimized();
        window.activate();
        QCOMPARE(window.window()->visibility(), QWindow::Windowed);
    }

    void brokenRootFails()
    {
        m_environment.root = QUrl(u"qrc:/qt/qml/Kavri/App/Missing.qml"_s);
        MainWindow window(m_environment);
        // Must come before createWindow(), which triggers the warning. It also makes the test fail
        // if no such warning is printed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Missing.qml"_s));
        QVERIFY(!window.createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)));
        QCOMPARE(window.window(), nullptr);
    }

private:
    // The icon comes after the window, as the tray icon needs the window.
    static bool createAndShow(MainWindow &window, std::unique_ptr<TrayIcon> icon = nullptr)
    {
        if (!window.createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)))
            return false;
        window.setTrayIcon(std::move(icon));
        // Early enough, although the window exists already: it is shown only after a frame, and
        // frames need the event loop that wait() runs.
        QSignalSpy shown(&window, &MainWindow::shown);
        return shown.wait(10000);
    }

    // The model runs on scripted services, so no window test starts real programs.
    std::unique_ptr<test::ModelHarness> m_harness;
    Messenger m_messenger;
    std::unique_ptr<test::TempFolder> m_config;
    // Holds plain pointers to the harness's clock and to the messenger. Declared last, it is
    // destroyed before them.
    AppEnvironment m_environment;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
