/*
 * Checks that the app's screens can be used by keyboard and by screen reader, in a real window
 * whose state the tests set themselves. A test edits the ScreenState, calls notify so that the
 * window takes it up, shows a page, and then inspects items by object name. One test walks the Tab
 * order and compares pictures to find a visible focus mark; the others read roles, names and
 * states through QAccessible. Tests that open the advanced settings press the same control again
 * at the end, because that choice carries over to the next window.
 */
#include "find_named.h"
#include "screen_state.h"
#include "screen_window.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::ScreenState;
using kavri::test::ScreenWindow;

namespace {

using Page = ShellPages::Page;

// The controls that take the keyboard focus, on screen and enabled, in the window's visual tree.
QSet<QQuickItem *> focusableControls(QQuickItem *root)
{
    // A hidden or disabled item ends the search for its whole subtree, since its children cannot
    // take the focus either.
    QSet<QQuickItem *> found;
    if (!root->isVisible() || !root->isEnabled())
        return found;
    if (root->activeFocusOnTab())
        found.insert(root);
    for (QQuickItem *child : root->childItems())
        found.unite(focusableControls(child));
    return found;
}

// Where the item and everything it draws (its background and a focus ring reach past its edges)
// lie in the window.
QRectF sceneArea(const QQuickItem *item)
{
    // Grows the item's own rectangle by those of its visible descendants, all in scene
    // coordinates, so parts drawn outside the item are covered.
    QRectF area = item->mapRectToScene(item->boundingRect());
    for (const QQuickItem *child : item->childItems()) {
        if (child->isVisible())
            area = area.united(sceneArea(child));
    }
    return area;
}

// The item itself counts, not just its ancestors.
bool inside(const QQuickItem *item, const QString &ancestorName)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->objectName() == ancestorName)
            return true;
    }
    return false;
}

// Names an item in failure messages; an item without a text property just shows empty quotes.
QString describe(const QQuickItem *item)
{
    return QString::fromLatin1(item->metaObject()->className()) + u" "_s + item->objectName() + u" \""_s +
        item->property("text").toString() + u"\""_s;
}

QAccessibleInterface *accessible(ScreenWindow &screen, const QString &objectName)
{
    return QAccessible::queryAccessibleInterface(screen.item(objectName));
}

// Both flags are needed: a control that says it is disabled but still offers focus does not pass.
bool reportsDisabled(ScreenWindow &screen, const QString &objectName)
{
    const QAccessible::State state = accessible(screen, objectName)->state();
    return state.disabled && !state.focusable;
}

} // namespace

class ScreenAccessWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // As when a screen reader runs: the controls then set their own roles.
    void initTestCase() { QAccessible::setActive(true); }
    void tabReachesAndMarksEveryControl_data();
    void tabReachesAndMarksEveryControl();
    void liveRegionsKeepTheirRoles();
    void disabledControlsSayTheyAreDisabled();
};

void ScreenAccessWindowTest::tabReachesAndMarksEveryControl_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<Page>("page");
    // The widths lie on either side of 760, where the expected navigation changes: 1000 starts in
    // the column, 420 in the bar.
    QTest::newRow("sign-in wide") << 1000 << false << Page::Connection;
    QTest::newRow("connection wide") << 1000 << true << Page::Connection;
    QTest::newRow("usage narrow") << 420 << true << Page::Usage;
    QTest::newRow("account wide") << 1000 << true << Page::Account;
    QTest::newRow("settings wide") << 1000 << true << Page::Settings;
    QTest::newRow("settings narrow") << 420 << true << Page::Settings;
}

void ScreenAccessWindowTest::tabReachesAndMarksEveryControl()
{
    QFETCH(int, width);
    QFETCH(bool, signedIn);
    QFETCH(Page, page);
    ScreenWindow screen;
    screen.window().resize(width, 900);
    if (signedIn) {
        screen.state() =
            ScreenState::signedIn()
                .with([](VpnModelState &s) {
                    s.appRouting = AppRoutingState::ready;
                    s.devices = QJsonArray{QJsonObject{{u"id"_s, u"device-2"_s}, {u"name"_s, u"Studio desktop"_s}}};
                })
                .state;
        screen.notify();
    }
    screen.show(page);
    if (page == Page::Settings && !screen.shows(u"bypassField"_s))
        screen.press(u"advanced"_s);
    // Nothing focused: the picture every focused control is compared with.
    for (int scope = 0; scope < 20 && screen.window().activeFocusItem() != screen.window().contentItem(); ++scope)
        screen.window().activeFocusItem()->setFocus(false);
    // Clearing the focus hands it to the enclosing focus scope, so nested scopes take one pass
    // each. The loop gives up after 20, and this check then fails.
    QCOMPARE(screen.window().activeFocusItem(), screen.window().contentItem());
    screen.settle();
    const QImage unfocused = screen.window().grabWindow();
    // Collected before any Tab press, as the set that the walk below has to cover.
    const QSet<QQuickItem *> controls = focusableControls(screen.window().contentItem());

    QList<QQuickItem *> reached;
    // The walk ends when the focus comes back to the first control; 80 steps bound it if that
    // never happens.
    for (int step = 0; step < 80; ++step) {
        QTest::keyClick(&screen.window(), Qt::Key_Tab);
        screen.settle();
        QQuickItem *focused = screen.window().activeFocusItem();
        QVERIFY(focused);
        if (!reached.isEmpty() && focused == reached.first())
            break;
        reached << focused;
        // Rounded outward so that partly covered edge pixels count, and clipped to the window,
        // beyond which the grabbed picture holds nothing.
        const QRect area = sceneArea(focused).toAlignedRect().intersected(QRect(QPoint(), screen.window().size()));
        QVERIFY2(screen.window().grabWindow().copy(area) != unfocused.copy(area),
                 qPrintable(u"no visible focus on "_s + describe(focused)));
    }
    QVERIFY(!reached.isEmpty());
    QVERIFY2(inside(reached.first(), width >= 760 ? u"navigationColumn"_s : u"navigationBar"_s),
             qPrintable(u"Tab starts at "_s + describe(reached.first())));
    // Checked in one direction only: Tab may stop at further items, but must not miss one of
    // these.
    for (QQuickItem *control : controls)
        QVERIFY2(reached.contains(control), qPrintable(u"not reached by Tab: "_s + describe(control)));
    if (page == Page::Settings)
        screen.press(u"advanced"_s); // collapsed again for the next row
}

void ScreenAccessWindowTest::liveRegionsKeepTheirRoles()
{
    ScreenWindow screen;
    screen.state() = ScreenState::signedIn()
                         .with([](VpnModelState &s) {
                             s.appRouting = AppRoutingState::ready;
                             s.message = u"The tunnel service did not answer."_s;
                         })
                         .state;
    screen.notify();

    // The name is what a screen reader speaks, so the full sentence is compared and not just the
    // role.
    QAccessibleInterface *status = accessible(screen, u"statusRegion"_s);
    QCOMPARE(status->role(), QAccessible::StatusBar);
    QCOMPARE(status->text(QAccessible::Name), u"Disconnected. Connect to Singapore to start using the VPN."_s);

    screen.show(Page::Settings);
    QAccessibleInterface *notice = accessible(screen, u"settingsNotice"_s);
    QCOMPARE(notice->role(), QAccessible::AlertMessage);
    QCOMPARE(notice->text(QAccessible::Name), u"The tunnel service did not answer."_s);

    // The earlier message is cleared before the next failure is provoked, and the failing call is
    // set up before the press that triggers it.
    screen.state().message.clear();
    screen.notify();
    screen.account().failing << u"ListInstalledApps"_s;
    // Pressing "advanced" toggles the section, so it is pressed only when the section is closed;
    // otherwise this would hide the control needed next.
    if (!screen.shows(u"appSplit"_s))
        screen.press(u"advanced"_s);
    screen.press(u"appSplit"_s);
    QTRY_VERIFY(screen.shows(u"findInstalledApps"_s));
    screen.press(u"findInstalledApps"_s);
    // The error appears some time after the press, so the test polls for it.
    QTRY_VERIFY(screen.shows(u"pickerError"_s));
    QAccessibleInterface *error = accessible(screen, u"pickerError"_s);
    QCOMPARE(error->role(), QAccessible::AlertMessage);
    QCOMPARE(error->text(QAccessible::Name),
             u"Kavri VPN could not read the installed applications. Browse for the program instead."_s);
    // Escape leaves the app split view first, so that "advanced" can be pressed again and the
    // section ends up collapsed.
    QTest::keyClick(&screen.window(), Qt::Key_Escape);
    screen.settle();
    screen.press(u"advanced"_s);
}

void ScreenAccessWindowTest::disabledControlsSayTheyAreDisabled()
{
    ScreenWindow screen;
    screen.state() =
        ScreenState::signedIn()
            .with([](VpnModelState &s) {
                s.appRouting = AppRoutingState::ready;
                // Builds /opt/app1/run to /opt/app8/run. With these eight apps in the split, the
                // button for finding more is expected to be disabled.
                QStringList eight;
                for (int app = 1; app <= 8; ++app)
                    eight << u"/opt/app%1/run"_s.arg(app);
                s.appSplit = AppSplitSettings(false, eight);
                s.devices = QJsonArray{QJsonObject{{u"id"_s, u"device-2"_s}, {u"name"_s, u"Studio desktop"_s}}};
            })
            .state;
    screen.notify();
    screen.show(Page::Settings);
    if (!screen.shows(u"appSplit"_s))
        screen.press(u"advanced"_s);
    screen.press(u"appSplit"_s);
    QTRY_VERIFY(screen.shows(u"findInstalledApps"_s));
    QVERIFY(reportsDisabled(screen, u"findInstalledApps"_s));
    QTest::keyClick(&screen.window(), Qt::Key_Escape);
    screen.settle();
    screen.press(u"advanced"_s);

    screen.state().killSwitch = std::nullopt; // unknown
    screen.notify();
    QVERIFY(reportsDisabled(screen, u"killSwitch"_s));
    // Available once the kill switch is on: it can then take the focus.
    screen.state().killSwitch = true;
    // Split protection is off here, and the kill switch must be available all the same.
    screen.state().splitProtection = false;
    screen.notify();
    // The interface is queried anew for each check, so the state read is the one after the latest
    // notify.
    QVERIFY(!accessible(screen, u"killSwitch"_s)->state().disabled);
    QVERIFY(accessible(screen, u"killSwitch"_s)->state().focusable);

    screen.show(Page::Account);
    // The button is first shown to be enabled, so the disabled state below can be put down to
    // busy.
    QVERIFY(!accessible(screen, u"remove device-2"_s)->state().disabled);
    screen.state().busy = true;
    screen.notify();
    QVERIFY(reportsDisabled(screen, u"remove device-2"_s));
}

QTEST_MAIN(ScreenAccessWindowTest)
#include "screen_access_window_test.moc"
