/*
 * Runs the app's QML root in a window and checks what its screens show for a given model state and
 * window width. The fixture hands the harness's clock and model to the app and waits until
 * start-up is over. Tests then change the width or write to the model's state, notify its
 * listeners, let the harness settle and look items up by name. The exit dialog is reached through
 * the shell's tray exit, and its answer is read back from the shell.
 */
#include "channel/messenger.h"
#include "find_named.h"
#include "model_harness.h"
#include "ui/app_colors.h"
#include "ui/app_entry.h"
#include "ui/kavri_vpn_app.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace std::chrono_literals;

namespace {

// The app's real root and screens in an offscreen window, its model on scripted services.
struct WindowFixture
{
    WindowFixture()
    {
        environment.clock = &harness.clock;
        environment.messenger = &messenger;
        environment.platform.os = OperatingSystem::Linux;
        // The model is moved out of the harness, so this can supply it just once; afterwards it is
        // reached through the shell.
        environment.createModel = [this](Clock &) { return std::move(harness.model); };
        window = startKavriVpnApp(engine, environment);
        // A throw ends the test. QVERIFY would at best return from the constructor and let the
        // test go on with a null window.
        if (!window)
            throw std::runtime_error("no root");
        // Wider than the 760 limit, so tests begin in the wide layout.
        window->resize(1040, 760);
        window->show();
        shell = KavriVpnApp::of(&engine)->shell();
        // The model may not exist yet, so the pointer is checked before loading() is asked.
        harness.runUntil([this] { return shell->model() && !shell->model()->loading(); }, "start-up");
    }
    QQuickItem *item(const char *name) const
    {
        return test::findItem(window->contentItem(), QString::fromLatin1(name));
    }
    bool shows(const char *name) const
    {
        QQuickItem *found = item(name);
        // isVisible() also counts hidden parents, so an item inside a hidden container is reported
        // as not shown. A missing item counts as not shown too.
        return found && found->isVisible();
    }
    void setWidth(int width)
    {
        window->setWidth(width);
        harness.settle();
    }
    // Writing here tells nobody: call notifyListeners() afterwards, or the screens keep showing
    // the old state.
    VpnModelState &state() { return VpnModelTestAccess::state(*shell->model()); }
    // Engaged with the kill switch on, an exit from the tray asks first: the dialog, once open.
    QObject *openExitDialog()
    {
        harness.pumping = false;
        // Both flags are needed to get the question. By the exit rules, an engaged tunnel without
        // the kill switch disconnects, and the kill switch without a tunnel quits at once.
        state().killSwitch = true;
        state().tunnelWanted = true;
        shell->model()->notifyListeners();
        shell->exitFromTray();
        QObject *dialog = test::findNamed(window->contentItem(), u"exitDialog"_s);
        // "opened" turns true once the opening transition is over, so position and size are final.
        // A dialog that is missing or does not open in time gives null, which callers must check.
        if (dialog && !QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); }))
            return nullptr;
        return dialog;
    }

    // Order matters: members are destroyed from the bottom up, so the window goes before the
    // engine, and both before the messenger and harness that the environment points to.
    test::ModelHarness harness;
    Messenger messenger;
    AppEnvironment environment;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    VpnShell *shell = nullptr;
};

} // namespace

class ShellWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void navigationFollowsTheWidth()
    {
        WindowFixture fixture;
        fixture.setWidth(760);
        QVERIFY(fixture.shows("navigationColumn"));
        QVERIFY(!fixture.shows("navigationBar"));
        QVERIFY(fixture.shows("headerTitle"));
        QVERIFY(!fixture.shows("headerBrand"));
        QCOMPARE(fixture.item("navigationColumn")->width(), 192.0);

        fixture.setWidth(759);
        QVERIFY(!fixture.shows("navigationColumn"));
        QVERIFY(fixture.shows("navigationBar"));
        QVERIFY(!fixture.shows("headerTitle"));
        QVERIFY(fixture.shows("headerBrand"));
    }

    void signedOutShowsTheSignInScreen()
    {
        WindowFixture fixture;
        QVERIFY(fixture.shows("emailInput"));
        QVERIFY(!fixture.shows("headerDisconnect"));
        QCOMPARE(fixture.item("headerTitle")->property("text").toString(), u"Connection"_s);
    }

    void blockedPanelOpensSettings()
    {
        WindowFixture fixture;
        // A token without a loaded account brings up the account panel instead of the sign-in
        // form.
        VpnModelTestAccess::accountClient(*fixture.shell->model()).setToken(u"saved"_s);
        fixture.state().killSwitch = true;
        fixture.state().tunnelWanted = true; // engaged, so the header offers "Disconnect" too
        fixture.shell->model()->notifyListeners();
        fixture.harness.settle();
        QQuickItem *button = fixture.item("accountPanelButton");
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->property("text").toString(), u"Open Settings"_s);
        QVERIFY(fixture.shows("headerDisconnect"));
        // Emits the button's signal directly, so no mouse position is involved.
        QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(fixture.shell->currentPage(), Page::Settings);
        QCOMPARE(fixture.item("headerTitle")->property("text").toString(), u"Settings"_s);
    }

    void exitDialogAnswersThroughTheShell()
    {
        WindowFixture fixture;
        QObject *dialog = fixture.openExitDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), u"Exit Kavri VPN?"_s);
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!fixture.shell->exiting());
        // Declining must leave the connection as it was.
        QVERIFY(fixture.shell->model()->canDisconnect());
    }

    void exitDialogFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<ThemeMode>("mode");
        // The widths lie on either side of the 760 limit, so two rows cover both layouts and both
        // themes.
        QTest::newRow("narrow, light") << 420 << ThemeMode::Light;
        QTest::newRow("wide, dark") << 1280 << ThemeMode::Dark;
    }

    void exitDialogFitsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        WindowFixture fixture;
        KavriVpnApp::of(&fixture.engine)->changeTheme(mode);
        fixture.setWidth(width);
        QObject *dialog = fixture.openExitDialog();
        QVERIFY(dialog);
        QTest::qWait(AppColors::crossFadeMilliseconds + 50); // the theme has faded in

        // Centred, and it and both its buttons inside the window.
        const QRect window(QPoint(), fixture.window->size());
        const QRectF box(dialog->property("x").toReal(), dialog->property("y").toReal(),
                         dialog->property("width").toReal(), dialog->property("height").toReal());
        // toAlignedRect() rounds outwards, so even a fraction of a pixel over the edge fails.
        QVERIFY(window.contains(box.toAlignedRect()));
        // Compares the left and right margins: a box from 20 to 400 in a 420 wide window leaves 20
        // on both sides. One pixel is allowed for rounding.
        QVERIFY(qAbs(box.left() - (width - box.right())) <= 1);
        for (const QString &name : {u"cancelExit"_s, u"confirmExit"_s}) {
            QQuickItem *button = test::findShown(fixture.window->contentItem(), name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY2(box.contains(button->mapRectToScene(button->boundingRect())), qPrintable(name));
        }

        // The window behind it is dimmed, not washed out: darker than the surface in both themes.
        const QColor behind = fixture.window->grabWindow().pixelColor(2, 2);
        QVERIFY2(behind.lightness() < kavriTheme(mode).colors.surface.lightness(), qPrintable(behind.name()));
        // Ends the pending exit before the fixture is torn down.
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!fixture.shell->exiting());
    }
};

QTEST_MAIN(ShellWindowTest)
#include "shell_window_test.moc"
