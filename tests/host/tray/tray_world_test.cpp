#include "find_named.h"
#include "host_main.h"
#include "main_window.h"
#include "model_world.h"
#include "tray_desktop.h"
#include "ui/kavri_vpn_app.h"

#include <QApplication>
#include <QMenu>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;

namespace {

const QString email = u"ana@example.test"_s;

// The program as the user meets it: the main window with the app's real screens and the icon
// in a real tray, the model among the development services and the simulated tunnel, on the
// virtual clock. The platform reports the internet as reachable throughout.
struct TrayWorld
{
    // The session comes from an earlier run of the client.
    TrayWorld()
    {
        world.start();
        world.signIn(email);
        world.makeModel();

        environment.clock = &world.clock;
        environment.messenger = &messenger;
        environment.platform = world.platform();
        environment.platform.environment.insert(u"XDG_CONFIG_HOME"_s, world.dataHome.subfolder(u"config"_s));
        environment.createModel = [this](Clock &) { return std::move(world.model); };
        window = std::make_unique<MainWindow>(environment);
        if (!window->createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)))
            throw std::runtime_error("no main window");
        std::unique_ptr<SystemTrayIcon> tray = makeTrayIcon(*window, [] { return std::optional<bool>(true); });
        icon = tray.get();
        window->setTrayIcon(std::move(tray));
        world.runUntil([this] { return model() && !model()->loading() && !model()->busy() && icon->added(); },
                       "start-up");
    }

    VpnModel *model() const
    {
        const KavriVpnApp *app = KavriVpnApp::of(window->engine());
        return app && app->shell() ? app->shell()->model() : nullptr;
    }
    QString tooltip() const { return icon->systemIcon().toolTip(); }

    // Runs until the icon's tooltip is `expected` and the model is idle, noting every tooltip it
    // shows on the way.
    void untilTooltip(const QString &expected, const char *what)
    {
        world.runUntil(
            [&] {
                if (tooltips.isEmpty() || tooltips.last() != tooltip())
                    tooltips.append(tooltip());
                return tooltip() == expected && !model()->busy();
            },
            what);
    }

    void click(QQuickItem *item) const
    {
        QTest::mouseClick(window->window(), Qt::LeftButton, {},
                          item->mapToScene(item->boundingRect().center()).toPoint());
    }
    // The connection page's main button, which says `text`.
    QQuickItem *mainButton(const QString &text) const
    {
        QQuickItem *button = findItem(window->window()->contentItem(), u"mainButton"_s);
        return button && button->isVisible() && button->property("text").toString() == text ? button : nullptr;
    }

    ModelWorld world;
    Messenger messenger;
    AppEnvironment environment;
    std::unique_ptr<MainWindow> window;
    SystemTrayIcon *icon = nullptr;
    QStringList tooltips;
};

} // namespace

// One "Connect" and one exit, from the window and the tray's menu through the app to the icon
// and back, with the local services and the simulated tunnel.
class TrayWorldTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000); }

    void connectFromTheWindowTurnsTheIconActiveAndDisconnectTurnsItBack()
    {
        TrayWorld w;
        w.untilTooltip(u"Kavri VPN - VPN inactive"_s, "the signed-in icon");
        QSignalSpy notified(w.icon, &SystemTrayIcon::notificationShown);

        QQuickItem *connect = w.mainButton(u"Connect"_s);
        QVERIFY(connect);
        w.tooltips = {w.tooltip()};
        w.click(connect);
        w.untilTooltip(u"Kavri VPN - VPN active"_s, "the active icon");
        QVERIFY2(w.model()->isProtected(), qPrintable(w.model()->message()));
        QCOMPARE(w.tooltips,
                 (QStringList{u"Kavri VPN - VPN inactive"_s, u"Kavri VPN - Checking VPN connection"_s,
                              u"Kavri VPN - VPN active"_s}));
        QCOMPARE(w.icon->presentation().icon, TrayIconKind::active);
        QCOMPARE(notified.count(), 1);
        QCOMPARE(notified.at(0).at(0).value<TrayNotification>(),
                 (TrayNotification{u"VPN active"_s, u"Your Kavri VPN connection is verified."_s, false, false}));
        QTRY_VERIFY(TrayDesktop::visibleBalloon());
        QTest::qWait(300);
        TrayDesktop::screenshot(u"30-connected-window-and-notification"_s);

        QQuickItem *disconnect = w.mainButton(u"Disconnect"_s);
        QVERIFY(disconnect);
        w.click(disconnect);
        w.untilTooltip(u"Kavri VPN - VPN inactive"_s, "the inactive icon");
        QCOMPARE(w.icon->presentation().icon, TrayIconKind::inactive);
        // A disconnect the user asked for is no interruption.
        QCOMPARE(notified.count(), 1);
        QCOMPARE(w.world.tunnelWorld.state().value(u"up"_s).toBool(), false);
    }

    void menuExitAsksFirstWhenTheKillSwitchWouldStayOn()
    {
        TrayWorld w;
        QQuickItem *connect = w.mainButton(u"Connect"_s);
        QVERIFY(connect);
        w.click(connect);
        w.untilTooltip(u"Kavri VPN - VPN active"_s, "the active icon");
        // The kill switch can only be turned on over a verified tunnel.
        QSignalSpy notified(w.icon, &SystemTrayIcon::notificationShown);
        w.model()->changeKillSwitch(true);
        w.untilTooltip(u"Kavri VPN - VPN active | Kill switch on"_s, "the kill switch on the icon");
        // The connect's own notice may still come after the icon changed: the one awaited is looked for by its title.
        const auto killSwitchNoticeShown = [&] {
            return std::any_of(notified.cbegin(), notified.cend(), [](const QList<QVariant> &arguments) {
                return arguments.at(0).value<TrayNotification>().title == u"Persistent kill switch is on"_s;
            });
        };
        w.world.runUntil([&] { return killSwitchNoticeShown() && TrayDesktop::visibleBalloon(); },
                         "the kill switch notice");
        // While a balloon is up, the toolkit takes any click on the icon as a click on the balloon.
        TrayDesktop::visibleBalloon()->close();
        // The close box only hides the window while the icon is docked.
        QSignalSpy closed(w.window.get(), &MainWindow::closed);
        w.window->window()->close();
        QVERIFY(!w.window->window()->isVisible());
        QCOMPARE(closed.count(), 0);

        TrayDesktop::click(w.icon->systemIcon().geometry().center(), 3);
        QMenu &menu = w.icon->menu();
        w.world.runUntil([&] { return menu.isVisible() && menu.windowHandle()->isExposed(); }, "the menu");
        // Above the fixed entries: the action that applies and where the tunnel goes.
        QCOMPARE(menu.actions().at(0)->text(), u"Disconnect"_s);
        QVERIFY(menu.actions().at(0)->isEnabled());
        QCOMPARE(menu.actions().at(1)->text(), u"Location: "_s + w.model()->regionName());
        QVERIFY(!menu.actions().at(1)->isEnabled());
        TrayDesktop::screenshot(u"30-connected-menu"_s);
        QAction *exit = menu.actions().constLast();
        QCOMPARE(exit->text(), u"Exit Kavri VPN"_s);
        TrayDesktop::click(menu.mapToGlobal(menu.actionGeometry(exit).center()), 1);
        QObject *dialog = nullptr;
        w.world.runUntil(
            [&] {
                dialog = findNamed(w.window->window()->contentItem(), u"exitDialog"_s);
                return dialog && dialog->property("opened").toBool();
            },
            "the exit dialog");
        QVERIFY(w.window->window()->isVisible()); // the menu brought the window back first
        QCOMPARE(dialog->property("title").toString(), u"Exit Kavri VPN?"_s);
        TrayDesktop::screenshot(u"31-exit-dialog"_s);

        QQuickItem *confirm =
            findVisibleItem(dialog->property("footer").value<QQuickItem *>(),
                            [](const QQuickItem &item) { return item.property("text") == u"Exit"_s; });
        QVERIFY(confirm);
        w.click(confirm);
        w.world.runUntil([&] { return closed.count() == 1; }, "the window closed for good");
        QVERIFY(w.icon->quitRequested());
        QVERIFY(!w.model()->tunnelUp());
        const QJsonObject tunnel = w.world.tunnelWorld.state();
        QCOMPARE(tunnel.value(u"up"_s).toBool(), false);
        QCOMPARE(tunnel.value(u"killSwitch"_s).toBool(), true);
    }
};

int main(int argc, char **argv)
{
    TrayDesktop desktop; // before the application connects to its display
    QApplication application(argc, argv);
    TrayWorldTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tray_world_test.moc"
