// The main window under a window manager at first start: its frame and title bar on screen, the
// product icon, and a smallest size the window manager keeps to.
#include "main_window.h"
#include "tray_desktop.h"
#include "ui/shell_rules.h"

#include "channel/messenger.h"
#include "model_harness.h"
#include "temp_folder.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;

class WindowFrameTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartShowsTheWholeFrame()
    {
        ModelHarness harness;
        Messenger messenger;
        TempFolder config;
        AppEnvironment environment;
        environment.clock = &harness.clock;
        environment.createModel = [&harness](Clock &) { return std::move(harness.model); };
        environment.messenger = &messenger;
        environment.platform.environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
        MainWindow window(environment);
        QVERIFY(window.createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)));
        QSignalSpy shown(&window, &MainWindow::shown);
        QVERIFY(shown.wait(10000));

        QQuickWindow *quick = window.window();
        // The window manager framed the window and kept the frame, title bar included, on screen.
        QTRY_VERIFY(quick->frameMargins().top() > 0);
        QTRY_COMPARE(quick->framePosition(), QPoint(10, 10));
        QCOMPARE(quick->size(), QSize(1040, 760));
        TrayDesktop::screenshot(u"window-first-start"_s);

        QVERIFY(!quick->icon().isNull());
        QCOMPARE(quick->icon().availableSizes().size(), 7);

        // Dragged smaller than it may be, the window stops at its smallest size.
        const quint32 id = TrayDesktop::findWindow(u"Kavri VPN"_s, true);
        QVERIFY(id != 0);
        TrayDesktop::xdotool({u"windowsize"_s, QString::number(id), u"200"_s, u"200"_s});
        QTRY_COMPARE(quick->size(), minimumWindowSize);
    }
};

int main(int argc, char **argv)
{
    TrayDesktop desktop; // before the application connects to its display
    desktop.startWindowManager();
    QApplication application(argc, argv);
    WindowFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_frame_test.moc"
