/*
 * Drives the settings page in a real window and checks the controls against the model and the
 * recorded storage calls. Each test builds its own ScreenWindow, shows the Settings page, works
 * controls by object name, and compares what is on screen with state() or account(). A change
 * written straight into the state after the page is up needs notify() before the controls are
 * read. The "advanced" section is treated as something that can stay open from one test to the
 * next, so tests that open it mostly press it again at their end.
 */
#include "screen_window.h"
#include "temp_folder.h"
#include "ui/shell_rules.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::ScreenWindow;

namespace {

// A file that is missing or can't be opened gives an empty array, so the caller's comparison with
// the expected text fails there.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads through Qt's property system, so it works for any item type; an item without a "text"
// property gives an empty string. The pointer must not be null, which item() ensures by throwing.
QString textOf(QQuickItem *item)
{
    return item->property("text").toString();
}

// Whether the whole item lies inside the window, above the bottom edge.
bool inView(ScreenWindow &screen, const QString &objectName)
{
    QQuickItem *item = screen.item(objectName);
    // The bounding rectangle is in the item's own coordinates. Mapping it to the scene takes in
    // how far the page has been scrolled, which is what the callers want to know.
    const QRectF area = item->mapRectToScene(item->boundingRect());
    return area.top() >= 0 && area.bottom() <= screen.window().height();
}

} // namespace

// Qt Test runs these slots in the order they are declared, which matters because of the "advanced"
// section. The slot ending in _data is not a test: it supplies the rows for the test of the same
// name.
class SettingsWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appearanceIsRememberedAndShown();
    void bypassListIsCheckedThenSaved();
    void bypassEditorStartsAfreshOnReturn();
    void killSwitchStatesOnScreen_data();
    void killSwitchStatesOnScreen();
    void pickerAddsAnInstalledAppAndSaves();
    void tabReachesEveryControl();
    void smallestWindowShowsWholeControls();
};

void SettingsWindowTest::appearanceIsRememberedAndShown()
{
    ScreenWindow screen;
    screen.show(ShellPages::Page::Settings);
    // Checked before any press, so that the later change to dark is known to come from the button.
    QCOMPARE(screen.app().mode(), ThemeMode::Light);

    screen.press(u"darkMode"_s);
    QCOMPARE(screen.app().mode(), ThemeMode::Dark);
    // The whole content is compared, so the file must hold the bare word; after the second press
    // it must hold "light" alone, replaced and not appended to.
    QCOMPARE(fileContent(screen.appearanceFile()), "dark");
    QVERIFY(screen.app().appColors()->theme().dark);
    QVERIFY(screen.item(u"darkMode"_s)->property("checked").toBool());
    QVERIFY(!screen.item(u"lightMode"_s)->property("checked").toBool());
    screen.screenshot(u"settings-dark"_s);

    screen.press(u"lightMode"_s);
    QCOMPARE(fileContent(screen.appearanceFile()), "light");
    QVERIFY(!screen.app().appColors()->theme().dark);
}

void SettingsWindowTest::bypassListIsCheckedThenSaved()
{
    ScreenWindow screen;
    screen.window().resize(1000, 760); // the result lies below the fold unless it is brought into view
    screen.show(ShellPages::Page::Settings);
    // A precondition: with the bypass list locked, typing into the field below would prove
    // nothing.
    QVERIFY(screen.model().canEditBypass());
    screen.press(u"advanced"_s);

    screen.typeInto(u"bypassField"_s, u"192.168.1.5/24"_s);
    screen.press(u"saveBypass"_s);
    QCOMPARE(textOf(screen.item(u"settingsNotice"_s)), u"Use the network address for each subnet."_s);
    // Retries, because bringing the notice into view may take longer than the event turns that
    // press() allows.
    QTRY_VERIFY(inView(screen, u"settingsNotice"_s));
    QCOMPARE(textOf(screen.item(u"bypassField"_s)), u"192.168.1.5/24"_s);
    QVERIFY(!screen.shows(u"bypassSaved"_s));
    // The refusal has to come before storage: the typed text stays in the field and no save is
    // recorded.
    QVERIFY(!screen.account().called(u"SaveBypass"_s));
    screen.screenshotBoth(u"settings-bypass-error"_s);

    screen.typeInto(u"bypassField"_s, u"192.168.1.5"_s);
    screen.press(u"saveBypass"_s);
    QCOMPARE(screen.account().calls.last().what, u"SaveBypass"_s);
    QCOMPARE(screen.account().calls.last().input, u"192.168.1.5/32"_s);
    QCOMPARE(textOf(screen.item(u"bypassField"_s)), u"192.168.1.5/32"_s);
    // A successful save must also clear the earlier error.
    QVERIFY(!screen.shows(u"settingsNotice"_s));
    QCOMPARE(textOf(screen.item(u"bypassSaved"_s)), u"Bypass list saved."_s);
    QTRY_VERIFY(inView(screen, u"bypassSaved"_s));
    screen.screenshotBoth(u"settings-bypass-saved"_s);
    screen.press(u"advanced"_s); // collapsed again for the next test
}

void SettingsWindowTest::bypassEditorStartsAfreshOnReturn()
{
    ScreenWindow screen;
    // Set before the page is first shown, so no notify() is used here.
    screen.state().bypassNetworks = {u"10.1.0.0/16"_s};
    screen.show(ShellPages::Page::Settings);
    // A failed check returns from a test at once and skips its closing press, so the section may
    // already be open. Pressing without looking would then close it.
    if (!screen.shows(u"bypassField"_s))
        screen.press(u"advanced"_s);
    screen.typeInto(u"bypassField"_s, u"192.168.7.0/24"_s);
    QCOMPARE(textOf(screen.item(u"bypassField"_s)), u"192.168.7.0/24"_s);

    // Not saved: leaving the page drops the typed text, and the model's list shows again.
    screen.show(ShellPages::Page::Connection);
    // The list changes while the page is away. Had it stayed the same, the last comparison could
    // not tell the model's current list from the one first shown.
    screen.state().bypassNetworks = {u"10.1.0.0/16"_s, u"172.16.0.0/12"_s};
    screen.notify();
    screen.show(ShellPages::Page::Settings);
    // The editor shows one network per line, in the model's order.
    QCOMPARE(textOf(screen.item(u"bypassField"_s)), u"10.1.0.0/16\n172.16.0.0/12"_s);
    screen.press(u"advanced"_s);
}

// The first three columns are input, the last two are what the switch must show. An empty QVariant
// means the state is unknown, which differs from false.
void SettingsWindowTest::killSwitchStatesOnScreen_data()
{
    QTest::addColumn<QVariant>("killSwitch");
    QTest::addColumn<QVariant>("splitProtection");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("unavailable") << QVariant() << QVariant() << false << false << false;
    QTest::newRow("split-protection") << QVariant(false) << QVariant(true) << true << false << false;
    // The switch stays enabled while on even though the connection is not verified, so that it can
    // be turned off.
    QTest::newRow("on") << QVariant(true) << QVariant(false) << false << true << true;
    // This row and the next differ only in "verified": an unprotected connection must leave the
    // switch disabled, a verified one must enable it.
    QTest::newRow("off-not-protected") << QVariant(false) << QVariant(false) << false << false << false;
    QTest::newRow("off-protected") << QVariant(false) << QVariant(false) << true << false << true;
}

void SettingsWindowTest::killSwitchStatesOnScreen()
{
    QFETCH(QVariant, killSwitch);
    QFETCH(QVariant, splitProtection);
    QFETCH(bool, verified);
    ScreenWindow screen;
    screen.show(ShellPages::Page::Settings);
    if (verified) {
        VpnModelState &state = screen.state();
        state.phase = VpnPhase::connected;
        state.tunnelUp = state.tunnelWanted = state.telemetryAvailable = true;
        // Both times come from the window's virtual clock, so the sample and the verification are
        // of age zero when the screen reads them.
        state.lastSampleAt = state.verifiedAt = screen.clock().now();
    }
    // Turns an empty QVariant into nullopt; toBool() alone would make it false and lose the
    // unknown state.
    screen.state().killSwitch = killSwitch.isValid() ? std::optional<bool>(killSwitch.toBool()) : std::nullopt;
    screen.state().splitProtection =
        splitProtection.isValid() ? std::optional<bool>(splitProtection.toBool()) : std::nullopt;
    screen.notify();
    QQuickItem *control = screen.item(u"killSwitch"_s);
    QTEST(control->property("checked").toBool(), "on");
    QTEST(control->isEnabled(), "enabled");
    // The row's tag goes into the name so that the rows don't overwrite each other's pictures.
    screen.screenshotBoth(u"settings-killswitch-"_s + QString::fromLatin1(QTest::currentDataTag()));
}

void SettingsWindowTest::pickerAddsAnInstalledAppAndSaves()
{
    const test::TempFolder programs;
    const QString mail = programs.file(u"mail"_s);
    const QString chat = programs.file(u"chat"_s);
    ScreenWindow screen;
    // Starts with the flag false and one app, so the saved result can show both that the flag
    // changed and that the existing app was kept.
    screen.state().appSplit = AppSplitSettings(false, {mail});
    const auto app = [](const QString &name, const QString &path) {
        return QJsonObject{{u"name"_s, name}, {u"path"_s, path}};
    };
    // Scripted before the button is pressed: the recording client answers an action without an
    // entry with an empty object, and the list would have no apps.
    screen.account().answers[u"ListInstalledApps"_s] =
        QJsonObject{{u"apps"_s,
                     QJsonArray{app(u"Chat"_s, chat), app(u"Code Editor"_s, programs.file(u"code"_s)),
                                app(u"Video Player"_s, programs.file(u"player"_s))}}};
    screen.show(ShellPages::Page::Settings);
    if (!screen.shows(u"appSplit"_s))
        screen.press(u"advanced"_s);
    screen.press(u"appSplit"_s);
    QTRY_VERIFY(screen.shows(u"saveAppSplit"_s));
    screen.screenshotBoth(u"picker"_s);

    screen.press(u"findInstalledApps"_s);
    QVERIFY(screen.account().called(u"ListInstalledApps"_s));
    QTRY_VERIFY(screen.shows(u"searchStartMenu"_s));
    screen.screenshotBoth(u"picker-installed-apps"_s);
    // Three apps are listed and the next press names none of them, so the search text is what
    // singles out Chat.
    screen.typeInto(u"searchStartMenu"_s, u"chat"_s);
    screen.press(u"installedApp"_s);
    QTRY_VERIFY(!screen.shows(u"searchStartMenu"_s));
    screen.press(u"appBypassSwitch"_s);
    screen.screenshot(u"picker-two-apps"_s);

    screen.press(u"saveAppSplit"_s);
    QTRY_VERIFY(!screen.shows(u"saveAppSplit"_s));
    // True comes from the switch, mail was there from the start, and chat was added last.
    const AppSplitSettings saved(true, {mail, chat});
    QCOMPARE(screen.account().calls.last().what, u"SaveApplications"_s);
    // Decoded before comparing, so the check rests on the settings and not on how the text is laid
    // out.
    QCOMPARE(AppSplitSettings::decode(screen.account().calls.last().input), saved);
    QCOMPARE(screen.model().appSplit(), saved);
    screen.press(u"advanced"_s);
}

void SettingsWindowTest::tabReachesEveryControl()
{
    ScreenWindow screen;
    screen.show(ShellPages::Page::Settings);
    if (!screen.shows(u"bypassField"_s))
        screen.press(u"advanced"_s);
    // Puts the focus on the light mode button, then collects the object name of whatever holds it
    // after each Tab. Focused items without a name add empty strings, which do no harm since
    // callers only ask whether a name is contained.
    const auto reachedByTab = [&] {
        screen.item(u"lightMode"_s)->forceActiveFocus(Qt::TabFocusReason);
        QStringList reached;
        // Twelve steps must be enough to pass the controls looked for below; a page with more tab
        // stops before them needs a higher number.
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(&screen.window(), Qt::Key_Tab);
            if (QQuickItem *focused = screen.window().activeFocusItem())
                reached << focused->objectName();
        }
        return reached;
    };

    // Disconnected with the kill switch off: the switch waits for a connection, the rules can be edited.
    QStringList reached = reachedByTab();
    for (const char *control : {"darkMode", "advanced", "bypassField", "saveBypass", "appSplit"})
        QVERIFY2(reached.contains(QLatin1String(control)), control);
    QVERIFY(!reached.contains(u"killSwitch"_s));

    // With the kill switch on it can be turned off, and the rules are locked.
    screen.state().killSwitch = true;
    screen.notify();
    // Collected anew, since the earlier list describes the tab order before the rules were locked.
    reached = reachedByTab();
    QVERIFY(reached.contains(u"killSwitch"_s));
    QVERIFY(!reached.contains(u"bypassField"_s));
    screen.press(u"advanced"_s);
}

void SettingsWindowTest::smallestWindowShowsWholeControls()
{
    const test::TempFolder programs;
    ScreenWindow screen;
    // A long file name puts pressure on the width of the rows that show it.
    screen.state().appSplit = AppSplitSettings(true, {programs.file(u"a-program-with-a-rather-long-name"_s)});
    screen.window().resize(minimumWindowSize);
    screen.show(ShellPages::Page::Settings);
    // Inside the window, and no narrower than its content asks (a button's label is not cut).
    const auto whole = [&screen](const QString &name, bool fitsContent = true) {
        QQuickItem *control = screen.item(name);
        const QRectF area = control->mapRectToScene(control->boundingRect());
        return area.left() >= 0 && area.right() <= screen.window().width() &&
            (!fitsContent || area.width() >= control->implicitWidth() - 0.5);
    };
    if (!screen.shows(u"appSplit"_s))
        screen.press(u"advanced"_s);
    for (const QString &name : {u"darkMode"_s, u"killSwitch"_s})
        QVERIFY2(whole(name), qPrintable(name));
    // These two need only lie inside the window; their width is not held against their content.
    for (const QString &name : {u"bypassField"_s, u"appSplit"_s})
        QVERIFY2(whole(name, false), qPrintable(name));
    screen.screenshotBoth(u"settings-smallest"_s);

    screen.press(u"appSplit"_s);
    QTRY_VERIFY(screen.shows(u"saveAppSplit"_s));
    screen.settle();
    screen.screenshotBoth(u"picker-smallest"_s);
    // Once the dialog has grown to its full size.
    for (const QString &name : {u"appBypassSwitch"_s, u"findInstalledApps"_s, u"browseForExe"_s, u"saveAppSplit"_s})
        QTRY_VERIFY2(whole(name), qPrintable(name));
}

// Creates the GUI application object that a real window needs.
QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
