#include "await.h"
#include "tray_app_end.h"
#include "tray_desktop.h"
#include "tray_fixtures.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;
using namespace std::chrono_literals;

// The icon in a real XEmbed tray: it docks, its tooltip and picture follow the app's updates,
// notifications appear and open the right page, the menu works with the pointer, and a tray
// that restarts gets the icon back. With KAVRI_SCREENSHOT_DIR set, each state is saved.
class TrayDesktopTest : public QObject
{
    Q_OBJECT
public:
    explicit TrayDesktopTest(TrayDesktop &desktop) : m_desktop(desktop) {}

private Q_SLOTS:
    void initTestCase()
    {
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        m_end = std::make_unique<TrayAppEnd>();
    }

    void iconDocksWithThePlaceholder()
    {
        QVERIFY(m_end->icon.added());
        QTRY_VERIFY(m_end->icon.systemIcon().geometry().isValid());
        QVERIFY(m_end->icon.hideOnClose());
        QTest::qWait(1000); // a freshly docked icon learns where it sits a moment later
        showsTooltip(u"Kavri VPN - Checking status"_s, u"01-placeholder"_s);
    }

    void tooltipAndNotificationsFollowTheState()
    {
        m_end->internet = [] { return std::optional<bool>(true); };
        m_end->tray.start();
        m_end->model.set(idleView());
        QTRY_COMPARE(m_end->icon.presentation().tooltip, u"Kavri VPN - VPN inactive"_s);
        showsTooltip(u"Kavri VPN - VPN inactive"_s, u"02-inactive"_s);

        m_end->model.set(protectedView(true));
        showsNotification(u"VPN active"_s, u"03-active-notification"_s);
        QCOMPARE(m_end->icon.presentation().icon, TrayIconKind::active);
        showsTooltip(u"Kavri VPN - VPN active | Kill switch on"_s, u"04-active"_s);

        m_end->model.set(phaseView(TrayPhase::starting));
        QTRY_COMPARE(m_end->icon.presentation().icon, TrayIconKind::attention);
        showsTooltip(u"Kavri VPN - Checking VPN connection"_s, u"05-connecting"_s);

        m_end->model.set(unverifiedView());
        showsNotification(u"VPN connection interrupted"_s, u"06-unverified-notification"_s);
        showsTooltip(u"Kavri VPN - Protection unverified"_s, u"07-unverified"_s);

        // Offline takes two equal readings, one polling period apart.
        m_end->model.set(idleView());
        m_end->internet = [] { return std::optional<bool>(false); };
        QSignalSpy offline(&m_end->icon, &SystemTrayIcon::notificationShown);
        QTRY_VERIFY((m_end->clock.advance(5s), offline.count() == 1));
        QCOMPARE(offline.at(0).at(0).value<TrayNotification>().title, u"No internet access"_s);
        QTRY_VERIFY(TrayDesktop::visibleBalloon());
        QTest::qWait(300);
        TrayDesktop::screenshot(u"08-offline-notification"_s);
        showsTooltip(u"Kavri VPN - No internet access"_s, u"09-offline"_s);
        m_end->internet = [] { return std::optional<bool>(true); };

        m_end->model.set(blockingView());
        showsNotification(u"Kill switch is blocking internet access"_s, u"10-blocking-notification"_s);
        showsTooltip(u"Kavri VPN - Kill switch is blocking internet access"_s, u"11-blocking"_s);
    }

    void clickingTheNotificationOpensItsPage()
    {
        // The blocking notice is about the Settings page.
        QVERIFY(m_end->icon.openSettings());
        m_end->icon.systemIcon().showMessage(u"Kill switch is blocking internet access"_s, u"M"_s);
        QWidget *balloon = nullptr;
        QTRY_VERIFY((balloon = TrayDesktop::visibleBalloon()));
        m_end->events.clear();
        TrayDesktop::click(balloon->geometry().center(), 1);
        QTRY_COMPARE(m_end->events, (QStringList{u"show window"_s, u"open settings"_s}));
    }

    void menuExitRaisesTheWindowThenStartsTheExitFlow()
    {
        QTRY_VERIFY(!TrayDesktop::visibleBalloon());
        m_end->events.clear();
        TrayDesktop::click(m_end->icon.systemIcon().geometry().center(), 3);
        QMenu &menu = m_end->icon.menu();
        QTRY_VERIFY(menu.isVisible());
        QTest::qWait(200);
        TrayDesktop::screenshot(u"12-menu"_s);
        QAction *exit = menu.actions().constLast();
        QCOMPARE(exit->text(), u"Exit Kavri VPN"_s);
        TrayDesktop::click(menu.mapToGlobal(menu.actionGeometry(exit).center()), 1);
        QTRY_COMPARE(m_end->events, (QStringList{u"show window"_s, u"exit flow"_s}));
        QTRY_VERIFY(!menu.isVisible());
    }

    void aRestartedTrayGetsTheIconBack()
    {
        m_end->events.clear();
        m_desktop.stopTray();
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        // Nowhere to hide to: the window comes up by itself, and a close runs the exit flow.
        QVERIFY(!m_end->icon.added());
        QVERIFY(!m_end->icon.hideOnClose());
        QTRY_COMPARE_WITH_TIMEOUT(m_end->events, QStringList{u"show window"_s}, 5000);

        m_desktop.startTray();
        QTRY_VERIFY_WITH_TIMEOUT(m_end->icon.added(), 10000);
        QTRY_VERIFY(m_end->icon.systemIcon().geometry().isValid());
        QVERIFY(m_end->icon.hideOnClose());
        showsTooltip(u"Kavri VPN - Kill switch is blocking internet access"_s, u"13-after-tray-restart"_s);
        m_end->tray.dispose();
    }

    void cleanupTestCase() { m_end.reset(); }

private:
    static QWidget *dockedIcon()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits("QSystemTrayIconSys"))
                return widget;
        }
        return nullptr;
    }

    // Puts the pointer on the icon and asks the docked icon for its tooltip, as the pointer's
    // rest would (the hover delay of a virtual pointer is too unsteady to wait for).
    void showsTooltip(const QString &tooltip, const QString &screenshot)
    {
        QCOMPARE(m_end->icon.systemIcon().toolTip(), tooltip);
        QToolTip::hideText();
        if (QWidget *balloon = TrayDesktop::visibleBalloon())
            balloon->hide(); // it would cover the tooltip
        QTRY_VERIFY(dockedIcon());
        // The tooltip is placed from where the docked icon thinks it is; wait until it knows.
        QTRY_COMPARE(dockedIcon()->mapToGlobal(QPoint()), m_end->icon.systemIcon().geometry().topLeft());
        const QPoint global = m_end->icon.systemIcon().geometry().center();
        TrayDesktop::xdotool({u"mousemove"_s, QString::number(global.x()), QString::number(global.y())});
        QTRY_COMPARE(QCursor::pos(), global);
        QTest::qWait(100); // the move's own events come first, or they would close the tooltip
        // Late events of the move can still close a fresh tooltip: ask until one stays up.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Looked up each time: a tray that re-announces itself gets a new docked icon.
            QWidget *icon = dockedIcon();
            QVERIFY(icon);
            QHelpEvent rest(QEvent::ToolTip, icon->mapFromGlobal(global), global);
            QApplication::sendEvent(icon, &rest);
            QTest::qWait(400);
            if (QToolTip::isVisible())
                break;
        }
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tooltip);
        QTest::qWait(300); // a first tooltip window takes a moment to reach the screen
        TrayDesktop::screenshot(screenshot);
    }

    void showsNotification(const QString &title, const QString &screenshot)
    {
        QSignalSpy shown(&m_end->icon, &SystemTrayIcon::notificationShown);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<TrayNotification>().title, title);
        QTRY_VERIFY(TrayDesktop::visibleBalloon());
        QTest::qWait(300);
        TrayDesktop::screenshot(screenshot);
    }

    TrayDesktop &m_desktop;
    std::unique_ptr<TrayAppEnd> m_end;
};

int main(int argc, char **argv)
{
    TrayDesktop desktop; // before the application connects to its display
    QApplication application(argc, argv);
    TrayDesktopTest test(desktop);
    return QTest::qExec(&test, argc, argv);
}

#include "tray_desktop_test.moc"
