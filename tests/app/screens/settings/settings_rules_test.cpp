/*
 * Checks the rules that turn a VpnModelState into what the settings page shows: the kill switch,
 * the bypass editor and the application row. The rules are plain functions of the state, so no
 * model, page or event loop is involved. Each table lists the inputs with the expected results,
 * and QTEST looks up the expected value by its column name. Where several conditions hold at once,
 * the rows fix which one decides the text.
 */
#include "screens/settings/app_routing_row.h"
#include "screens/settings/bypass_editor_rules.h"
#include "screens/settings/kill_switch_control.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// The table uses QVariant for values with three cases. An invalid one stands for a status that has
// not been read, while QVariant(false) is valid and means off.
std::optional<bool> tristate(const QVariant &value)
{
    return value.isValid() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Disconnected, kill switch and split protection read as off, driver ready: everything editable.
VpnModelState editable()
{
    VpnModelState state;
    state.killSwitch = false;
    state.splitProtection = false;
    state.appRouting = AppRoutingState::ready;
    return state;
}

const QStringList threeApps{u"C:\\a.exe"_s, u"C:\\b.exe"_s, u"C:\\c.exe"_s};

} // namespace

class SettingsRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killSwitch_data();
    void killSwitch();
    void bypassEditor_data();
    void bypassEditor();
    void appRouting_data();
    void appRouting();
    void pickerRoutingReady();
    void editorShowsOneEntryPerLine();
};

// Three things decide a row, in this order: whether the kill switch was read, whether split
// protection is on, and then the switch itself together with protection and busy.
void SettingsRulesTest::killSwitch_data()
{
    QTest::addColumn<QVariant>("killSwitch");
    QTest::addColumn<QVariant>("splitProtection");
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("retryShown");
    QTest::addColumn<bool>("retryEnabled");

    const QVariant none;
    const QString unavailable = u"Firewall status is unavailable."_s;
    const QString split = u"Split tunneling has its own protection. Disconnect to change this setting."_s;
    const QString blocks = u"Blocks traffic outside the VPN, even after you disconnect."_s;
    const QString keep = u"Keep traffic blocked outside the VPN if the connection stops."_s;
    const QString connectFirst = u"Connect to the VPN before turning on the kill switch."_s;

    QTest::newRow("not read") << none << none << false << false << false << false << unavailable << true << true;
    // The status is missing here too, but an action is running, so the retry is shown and cannot
    // be pressed.
    QTest::newRow("not read, retry waits for an action")
        << none << QVariant(false) << true << true << false << false << unavailable << true << false;
    QTest::newRow("not read wins over split protection")
        << none << QVariant(true) << false << false << false << false << unavailable << true << true;
    // The switch shows as on, since traffic is protected, yet it cannot be changed: split
    // tunneling controls it until the user disconnects.
    QTest::newRow("split protection") << QVariant(true) << QVariant(true) << true << false << true << false << split
                                      << false << false;
    // Being disconnected must not lock a switch that is on, or the user would stay cut off with no
    // way to lift the block.
    QTest::newRow("on while disconnected: can be turned off")
        << QVariant(true) << QVariant(false) << false << false << true << true << blocks << false << false;
    // An unread split protection does not count as on, so the switch can still be turned off.
    QTest::newRow("on, split unknown") << QVariant(true) << none << false << false << true << true << blocks << false
                                       << false;
    QTest::newRow("on while busy") << QVariant(true) << QVariant(false) << false << true << true << false << blocks
                                   << false << false;
    // Turning on needs a verified tunnel, unlike turning off. The next row differs only in
    // isProtected, and that both locks the switch and changes the line.
    QTest::newRow("off while protected") << QVariant(false) << QVariant(false) << true << false << false << true << keep
                                         << false << false;
    QTest::newRow("off, connected but not verified")
        << QVariant(false) << QVariant(false) << false << false << false << false << connectFirst << false << false;
    // Busy locks the switch but leaves the text alone, so the line does not flicker while an
    // action runs.
    QTest::newRow("off while protected and busy")
        << QVariant(false) << QVariant(false) << true << true << false << false << keep << false << false;
}

void SettingsRulesTest::killSwitch()
{
    QFETCH(QVariant, killSwitch);
    QFETCH(QVariant, splitProtection);
    QFETCH(bool, isProtected);
    QFETCH(bool, busy);
    VpnModelState state;
    state.killSwitch = tristate(killSwitch);
    state.splitProtection = tristate(splitProtection);
    state.busy = busy;

    const KillSwitchControl control = killSwitchControl(state, isProtected);
    QTEST(control.on, "on");
    QTEST(control.enabled, "enabled");
    QTEST(control.line, "line");
    QTEST(control.retryShown, "retryShown");
    QTEST(control.retryEnabled, "retryEnabled");
}

void SettingsRulesTest::bypassEditor_data()
{
    QTest::addColumn<VpnModelState>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("line");

    const QString appBypassFirst = u"Turn off app bypass to use IP bypass."_s;
    const QString enter = u"Enter up to eight IPv4 addresses or subnets that should use your normal connection."_s;
    const QString disconnectFirst = u"Disconnect and turn off the persistent kill switch to edit these rules."_s;

    QTest::newRow("editable") << editable() << true << enter;
    VpnModelState s = editable();
    s.appSplit = AppSplitSettings(true, threeApps);
    QTest::newRow("app bypass in use") << s << false << appBypassFirst;
    // With an IP rule in the list the application bypass is not in use, even though it is switched
    // on, so the editor opens again.
    s.bypassNetworks = {u"192.168.1.0/24"_s};
    QTest::newRow("app bypass enabled, IP rules win") << s << true << enter;
    s = editable();
    s.appSplit = AppSplitSettings(true, threeApps);
    // Two reasons to refuse now hold at once, and the application bypass is the one named.
    s.tunnelWanted = true;
    QTest::newRow("app bypass in use while connected") << s << false << appBypassFirst;
    s = editable();
    s.tunnelUp = true;
    QTest::newRow("tunnel up") << s << false << disconnectFirst;
    s = editable();
    s.busy = true;
    QTest::newRow("an action runs") << s << false << disconnectFirst;
    s = editable();
    s.killSwitch = true;
    QTest::newRow("kill switch on") << s << false << disconnectFirst;
    s = editable();
    // An unread status locks the editor just as one that is on does; only a value read as false
    // opens it.
    s.killSwitch.reset();
    QTest::newRow("kill switch not read") << s << false << disconnectFirst;
    s = editable();
    s.splitProtection.reset();
    QTest::newRow("split protection not read") << s << false << disconnectFirst;
}

void SettingsRulesTest::bypassEditor()
{
    QFETCH(VpnModelState, state);
    const BypassEditorRules rules = bypassEditorRules(state);
    QTEST(rules.enabled, "enabled");
    QTEST(rules.line, "line");
}

void SettingsRulesTest::appRouting_data()
{
    QTest::addColumn<VpnModelState>("state");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("line");

    VpnModelState s = editable();
    // With the feature disabled there is no row, so the other results are empty too.
    s.appRouting = AppRoutingState::disabled;
    QTest::newRow("disabled: no row") << s << false << false << QString();
    // From here to the paused row only appRouting changes. The state of the driver alone picks the
    // line, and the row can still be opened in each case.
    s.appRouting = AppRoutingState::unavailable;
    QTest::newRow("unavailable") << s << true << true << u"Routing driver unavailable"_s;
    s.appRouting = AppRoutingState::active;
    QTest::newRow("active") << s << true << true << u"IPv4 TCP bypass active"_s;
    s.appRouting = AppRoutingState::paused;
    QTest::newRow("paused") << s << true << true << u"Bypass paused · Reconnect to apply"_s;
    s = editable();
    QTest::newRow("ready, nothing chosen") << s << true << true << u"Off"_s;
    s.appSplit = AppSplitSettings(true, threeApps);
    QTest::newRow("ready, three apps in use") << s << true << true << u"3 selected · Applies on connect"_s;
    // The same precedence as in the editor: one IP rule puts the application bypass out of use,
    // and the row says so without dropping the three stored programs.
    s.bypassNetworks = {u"10.1.0.0/16"_s};
    QTest::newRow("ready, three apps but an IP rule") << s << true << true << u"Off"_s;
    s = editable();
    // The programs stay stored while the switch is off, so the line must go by the switch and not
    // by their number.
    s.appSplit = AppSplitSettings(false, threeApps);
    QTest::newRow("ready, apps chosen but switched off") << s << true << true << u"Off"_s;
    s = editable();
    s.appSplit = AppSplitSettings(true, threeApps);
    // The line still counts the three programs, as in the row with the same selection and no
    // tunnel wanted; only opening the row is refused.
    s.tunnelWanted = true;
    QTest::newRow("connected: cannot be chosen") << s << true << false << u"3 selected · Applies on connect"_s;
}

void SettingsRulesTest::appRouting()
{
    QFETCH(VpnModelState, state);
    const AppRoutingRow row = appRoutingRow(state);
    QTEST(row.shown, "shown");
    QTEST(row.enabled, "enabled");
    QTEST(row.line, "line");
}

// Ready means that a bypass could be applied at the next connection. An IP rule rules that out,
// and so does a bypass that is already active, although its driver works.
void SettingsRulesTest::pickerRoutingReady()
{
    VpnModelState s = editable();
    QVERIFY(appBypassRoutingReady(s));
    s.bypassNetworks = {u"10.1.0.0/16"_s};
    QVERIFY(!appBypassRoutingReady(s));
    s = editable();
    s.appRouting = AppRoutingState::active;
    QVERIFY(!appBypassRoutingReady(s));
}

void SettingsRulesTest::editorShowsOneEntryPerLine()
{
    QCOMPARE(bypassEditorText({u"192.168.1.0/24"_s, u"172.16.0.0/12"_s}), u"192.168.1.0/24\n172.16.0.0/12"_s);
    // No entries give an empty text without a stray line break.
    QCOMPARE(bypassEditorText({}), QString());
}

QTEST_GUILESS_MAIN(SettingsRulesTest)
#include "settings_rules_test.moc"
