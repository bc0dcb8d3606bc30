/*
 * Drives a SystemTrayIcon through TrayAppEnd: model changes travel through WindowsTray and the
 * messenger to the icon, and menu triggers, clicks and quits leave strings in `events`. Tests of
 * the whole path call tray.start() first and tray.dispose() last; some others open a bare
 * MethodChannel on the app's side and send the calls themselves. What crosses the channel is
 * awaited with waitUntil or awaitTask, while raising the window is a direct call whose event can
 * be compared at once. Each test builds its own TrayAppEnd, so no state carries over.
 */
#include "system_tray_icon.h"

#include "await.h"
#include "channel_printers.h"
#include "tray_app_end.h"
#include "tray_fixtures.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;

// Lets clicksOnTheIcon carry the reason as a table column.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

// The host's end against the app's real end on the in-process messenger, with no tray on this
// desktop (the offscreen platform): the icon counts as not added.
class SystemTrayIconTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstUpdateReplacesThePlaceholder()
    {
        TrayAppEnd end;
        // Nothing has been sent before start(), so the icon still shows what it was built with.
        QCOMPARE(end.icon.presentation(), placeholderPresentation());
        QCOMPARE(end.icon.systemIcon().toolTip(), u"Kavri VPN - Checking status"_s);

        end.tray.start();
        waitUntil([&] { return end.icon.presentation().tooltip == u"Kavri VPN - VPN inactive"_s; }, "the first update");
        QCOMPARE(end.icon.presentation().icon, TrayIconKind::inactive);

        // After start() a change of the model is enough to send an update; the test makes no call
        // on the channel itself.
        end.model.set(protectedView(true));
        waitUntil([&] { return end.icon.presentation().icon == TrayIconKind::active; }, "the active state");
        QCOMPARE(end.icon.systemIcon().toolTip(), u"Kavri VPN - VPN active | Kill switch on"_s);
        QVERIFY(!end.icon.systemIcon().icon().isNull());

        end.model.set(blockingView());
        waitUntil([&] { return end.icon.presentation().icon == TrayIconKind::attention; }, "the blocking state");
        QCOMPARE(end.icon.systemIcon().toolTip(), u"Kavri VPN - Kill switch is blocking internet access"_s);
        end.tray.dispose();
    }

    // The app must get its reply while the host is still there to give it, so the icon notes the
    // quit, answers, and closes the window afterwards. The check right after the reply would fail
    // if the close ran first.
    void quitIsAnsweredBeforeTheWindowCloses()
    {
        TrayAppEnd end;
        end.tray.start();
        // Compared with added() instead of a fixed value, so it holds with or without a tray.
        QVERIFY(end.icon.hideOnClose() == end.icon.added());
        awaitTask(end.tray.quit(), "the quit reply");
        QVERIFY(end.icon.quitRequested());
        QVERIFY(!end.events.contains(u"close window"_s));
        waitUntil([&] { return end.events.contains(u"close window"_s); }, "the close");
        // From now on a close goes through, tray or not.
        QVERIFY(!end.icon.hideOnClose());
        end.tray.dispose();
    }

    void noTrayMeansNotAddedAndNoNotification()
    {
        TrayAppEnd end;
        QVERIFY(!end.icon.added());
        QVERIFY(!end.icon.hideOnClose());
        QSignalSpy notified(&end.icon, &SystemTrayIcon::notificationShown);
        // A second app-side channel stands in for WindowsTray, which is not started here, so the
        // test controls the exact message.
        MethodChannel app(end.messenger.app(), SystemTrayIcon::channelName);
        const ChannelValue blocking =
            trayUpdateArgument(TrayState::killSwitchBlocking, true,
                               TrayNotice{u"Kill switch is blocking internet access"_s, u"M"_s, true});
        QCOMPARE(awaitTask(app.invoke(u"update"_s, blocking)), MethodReply::success());
        // The state is kept for when a tray appears; the notification had nowhere to go.
        QCOMPARE(end.icon.presentation().tooltip, u"Kavri VPN - Kill switch is blocking internet access"_s);
        QCOMPARE(notified.count(), 0);
        // The page a click opens goes with a notification that was shown; one that was not shown
        // leaves this false.
        QVERIFY(!end.icon.openSettings());
    }

    // Without a tray a close cannot hide: it runs the app's exit flow, which asks a connected
    // user first; an app that is not listening yet lets the close through.
    void closeWithoutATrayRunsTheExitFlow_data()
    {
        QTest::addColumn<bool>("appListening");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("app running") << true << QStringList{u"exit flow"_s};
        QTest::newRow("app not started") << false << QStringList{u"close window"_s};
    }
    // closeThroughTheApp() returns true when it has taken charge of the close, so the caller must
    // not close the window yet. With the app listening, the exit flow runs and no quit is noted.
    // With nobody listening, the icon notes the quit and closes the window itself, and the next
    // call returns false to let that close through.
    void closeWithoutATrayRunsTheExitFlow()
    {
        QFETCH(bool, appListening);
        QFETCH(QStringList, events);
        TrayAppEnd end;
        if (appListening)
            end.tray.start();
        QVERIFY(!end.icon.hideOnClose());
        QVERIFY(end.icon.closeThroughTheApp());
        waitUntil([&] { return !end.events.isEmpty(); }, "the close's outcome");
        // Leaves time for a wrong second event, such as a close after the exit flow, which the
        // exact list below would then show.
        QTest::qWait(50);
        QCOMPARE(end.events, events);
        QCOMPARE(end.icon.quitRequested(), !appListening);
        // The second call may ask the app again, so it comes after the events are compared.
        QCOMPARE(end.icon.closeThroughTheApp(), appListening); // after a quit the close goes through
        if (appListening)
            end.tray.dispose();
    }

    void calls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<ChannelValue>("argument");
        QTest::addColumn<MethodReply>("reply");
        QTest::newRow("unknown method") << u"activate"_s << ChannelValue() << MethodReply::notImplemented();
        QTest::newRow("method names are exact")
            << u"Update"_s << ChannelValue(ChannelMap{}) << MethodReply::notImplemented();
        // A payload of the wrong type gets an error reply, unlike an unknown method name, so the
        // app can tell the two apart.
        QTest::newRow("update that is not a map")
            << u"update"_s << ChannelValue(u"active"_s) << MethodReply::error(u"invalid_update"_s, QString());
        QTest::newRow("update with no argument")
            << u"update"_s << ChannelValue() << MethodReply::error(u"invalid_update"_s, QString());
        QTest::newRow("update") << u"update"_s << trayUpdateArgument(TrayState::active, false, std::nullopt)
                                << MethodReply::success();
    }
    void calls()
    {
        QFETCH(QString, method);
        QFETCH(ChannelValue, argument);
        QFETCH(MethodReply, reply);
        TrayAppEnd end;
        MethodChannel app(end.messenger.app(), SystemTrayIcon::channelName);
        QCOMPARE(awaitTask(app.invoke(method, argument)), reply);
        if (!reply.isSuccess())
            QCOMPARE(end.icon.presentation(), placeholderPresentation()); // nothing changed
    }

    void internet_data()
    {
        QTest::addColumn<int>("platform"); // -1: it cannot tell
        QTest::addColumn<ChannelValue>("answer");
        QTest::newRow("online") << 1 << ChannelValue(true);
        QTest::newRow("offline") << 0 << ChannelValue(false);
        QTest::newRow("the platform cannot tell") << -1 << ChannelValue();
    }
    void internet()
    {
        QFETCH(int, platform);
        QFETCH(ChannelValue, answer);
        TrayAppEnd end;
        // The icon was built with a lambda that calls this member at each request, so replacing it
        // after construction still takes effect.
        end.internet = [platform]() -> std::optional<bool> {
            return platform < 0 ? std::nullopt : std::optional<bool>(platform == 1);
        };
        MethodChannel app(end.messenger.app(), SystemTrayIcon::channelName);
        // Not knowing is a successful reply with a null value, not an error: -1 becomes nullopt
        // and then ChannelValue().
        QCOMPARE(awaitTask(app.invoke(u"internet"_s)), MethodReply::success(answer));
    }

    void internetFromThisMachine()
    {
        // `internet` keeps its default here, so the answer comes from the platform's own report
        // and can differ between machines; null is accepted for one that cannot tell.
        TrayAppEnd end;
        MethodChannel app(end.messenger.app(), SystemTrayIcon::channelName);
        const MethodReply reply = awaitTask(app.invoke(u"internet"_s));
        QVERIFY(reply.isSuccess());
        QVERIFY2(reply.result.isNull() || reply.result.asBool(), qPrintable(reply.toDebugString()));
    }

    void menuEntries()
    {
        // The entry with no text and no command becomes the separator checked below.
        const std::vector<TrayMenuEntry> expected{{u"Open Kavri VPN"_s, TrayMenuCommand::open},
                                                  {{}, std::nullopt},
                                                  {u"Exit Kavri VPN"_s, TrayMenuCommand::exit}};
        QCOMPARE(trayMenuEntries(), expected);
        TrayAppEnd end;
        const QList<QAction *> actions = end.icon.menu().actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), u"Open Kavri VPN"_s);
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->text(), u"Exit Kavri VPN"_s);
        QCOMPARE(end.icon.systemIcon().contextMenu(), &end.icon.menu());
    }

    // Follows the menu through a signed-in session: Connect while idle, a disabled Disconnect
    // while an action runs, then an enabled one. The location line is a label, disabled
    // throughout.
    void menuOffersConnectOrDisconnectAndTheLocation()
    {
        TrayAppEnd end;
        end.tray.setConnectionHandler(
            [&end](bool connect) { end.events.append(connect ? u"connect"_s : u"disconnect"_s); });
        // Flattens the menu to text so that one comparison covers order, separators and enabled
        // state: a disabled "Connect" reads "Connect (off)". The actions are read anew on each
        // call, because an update can change the menu while the test waits.
        const auto entries = [&end] {
            QStringList texts;
            for (const QAction *action : end.icon.menu().actions()) {
                texts.append(action->isSeparator() ? u"-"_s
                                                   : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
            }
            return texts;
        };
        TrayModelView idle = idleView();
        idle.signedIn = true;
        idle.location = u"Singapore"_s;
        end.model.set(idle);
        end.tray.start();
        const QStringList connectMenu{
            u"Connect"_s, u"Location: Singapore (off)"_s, u"-"_s, u"Open Kavri VPN"_s, u"-"_s, u"Exit Kavri VPN"_s};
        waitUntil([&] { return entries() == connectMenu; }, "the Connect entry");
        // The connection command sits first once the user is signed in, so constFirst() is Connect
        // here and Disconnect further down.
        end.icon.menu().actions().constFirst()->trigger();
        waitUntil([&] { return end.events.contains(u"connect"_s); }, "the connect request");
        QCOMPARE(end.events, QStringList{u"connect"_s}); // the window stays as it is

        // Only the menu changes while the action runs, and the host hears of it.
        TrayModelView connected = protectedView();
        connected.signedIn = true;
        connected.location = u"Frankfurt"_s;
        // Busy disables the entry but keeps its text, so the list starts with "Disconnect (off)"
        // until busy is cleared.
        connected.busy = true;
        end.model.set(connected);
        waitUntil([&] { return entries().value(0) == u"Disconnect (off)"_s; }, "a Disconnect that waits");
        QCOMPARE(entries().value(1), u"Location: Frankfurt (off)"_s);
        connected.busy = false;
        end.model.set(connected);
        waitUntil([&] { return entries().value(0) == u"Disconnect"_s; }, "the Disconnect entry");
        end.icon.menu().actions().constFirst()->trigger();
        waitUntil([&] { return end.events.contains(u"disconnect"_s); }, "the disconnect request");
        end.tray.dispose();
    }

    void exitRaisesTheWindowThenStartsTheAppsExitFlow()
    {
        TrayAppEnd end;
        end.tray.start();
        // Index 2 is Exit while the menu has its three basic entries; a menu with a connection
        // part would shift it.
        end.icon.menu().actions()[2]->trigger();
        // The window is raised inside trigger(), so its event is there at once; the exit request
        // still has to cross the channel.
        QCOMPARE(end.events, QStringList{u"show window"_s});
        waitUntil([&] { return end.events.size() == 2; }, "the exit request");
        QCOMPARE(end.events, (QStringList{u"show window"_s, u"exit flow"_s}));
        end.tray.dispose();
    }

    void openOnlyRaisesTheWindow()
    {
        TrayAppEnd end;
        end.tray.start();
        end.icon.menu().actions()[0]->trigger();
        // A round trip on the channel: anything the icon had sent would have arrived before it.
        MethodChannel app(end.messenger.app(), SystemTrayIcon::channelName);
        // The host has no "activate" method and answers notImplemented, so the call changes
        // nothing.
        awaitTask(app.invoke(u"activate"_s));
        QCOMPARE(end.events, QStringList{u"show window"_s});
        end.tray.dispose();
    }

    void notificationClickOpensTheConnectionPageWithoutANotice()
    {
        TrayAppEnd end;
        end.tray.start();
        // With no notice received, openSettings() is false, so the app's handler gets false and
        // records the connection page.
        end.icon.notificationClicked();
        waitUntil([&] { return end.events.size() == 2; }, "the open request");
        QCOMPARE(end.events, (QStringList{u"show window"_s, u"open connection"_s}));
        end.tray.dispose();
    }

    void clicksOnTheIcon_data()
    {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<bool>("shows");
        QTest::newRow("click") << QSystemTrayIcon::Trigger << true;
        QTest::newRow("double-click") << QSystemTrayIcon::DoubleClick << true;
        QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
        QTest::newRow("context menu") << QSystemTrayIcon::Context << false;
    }
    void clicksOnTheIcon()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(bool, shows);
        TrayAppEnd end;
        // Emitting Qt's own signal stands in for a real click, which would need a docked icon.
        Q_EMIT end.icon.systemIcon().activated(reason);
        QCOMPARE(end.events, shows ? QStringList{u"show window"_s} : QStringList{});
    }
};

// The menu and the tray icon need a full QApplication, so the guiless main would not do.
QTEST_MAIN(SystemTrayIconTest)
#include "system_tray_icon_test.moc"
