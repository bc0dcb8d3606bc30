// Shows the app's real window with a page, or a dialog over it, in one situation, for
// screenshots: screen_gallery <situation> [--dark] [--width W] [--height H] [--save FILE]
// (a width below 760 shows the narrow window, for example --width 420 settings).
#include "channel/messenger.h"
#include "find_named.h"
#include "model_harness.h"
#include "screen_state.h"
#include "screen_window.h"
#include "screens/picker/file_dialog.h"
#include "ui/app_colors.h"
#include "ui/app_entry.h"
#include "ui/kavri_vpn_app.h"
#include "ui/vpn_shell.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <map>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::ModelHarness;
using kavri::test::ScreenState;

namespace {

// Presses the visible control of that name, as a click would.
void click(QQuickWindow &window, const QString &objectName)
{
    // Only a control that findShown can see is pressed, so a dialog's or page's control must
    // already be on screen. Its clicked signal is raised directly, with no mouse event. A missing
    // name is logged and the gallery carries on, showing the situation without its dialog.
    if (QQuickItem *control = test::findShown(window.contentItem(), objectName))
        QMetaObject::invokeMethod(control, "clicked");
    else
        qCritical("no visible control named %s", qPrintable(objectName));
}

// One row of the gallery's table. main puts the state into the model, selects the page and lets
// both settle before it calls open. Rows without a dialog leave open empty, and main tests for
// that, since calling an empty std::function would throw.
struct Situation
{
    Page page;
    ScreenState state;
    // Opens the situation's dialog once the page shows.
    std::function<void(QQuickWindow &, VpnShell &, ModelHarness &)> open = {};
};

// The save dialog, answered at once with a file in the temporary folder; an open dialog is cancelled.
class TemporaryFileSaveDialog : public FileDialog
{
public:
    // The dot is already in the name, so the extension must come without one: "tar.gz" gives
    // kavri-gallery-diagnostics.tar.gz. The name is the same on each run.
    QCoro::Task<QString> chooseSaveFile(QString, QString extension, QString) override
    {
        co_return QDir::temp().filePath(u"kavri-gallery-diagnostics."_s + extension);
    }
    QCoro::Task<QStringList> chooseFiles(QString, QStringList) override { co_return QStringList(); }
};

// The application row may lie inside the advanced section, and that section may already be open.
// It is therefore pressed only when the row is not visible yet; the second click needs the row on
// screen. The unnamed parameters let this function stand directly as a Situation's open.
void openPicker(QQuickWindow &window, VpnShell &, ModelHarness &)
{
    if (!test::findShown(window.contentItem(), u"appSplit"_s))
        click(window, u"advanced"_s);
    click(window, u"appSplit"_s);
}

// Builds the table that main searches by name. The base states are shared between rows without
// harm, because with() and its relatives return changed copies. The map is sorted, so the list of
// names in the usage message comes out in alphabetical order.
std::map<QString, Situation> situations()
{
    // A double, so that fractions such as 3.2 * gib work. One gib is 1,073,741,824 bytes, which
    // makes the allowance of 10 * gib 10,737,418,240.
    constexpr double gib = 1024.0 * 1024 * 1024;
    const ScreenState idle = ScreenState::signedIn();
    // withDevice also creates the usage object. The live state below dereferences s.usage and so
    // depends on this step.
    const ScreenState up = ScreenState::protectedTunnel().withDevice(u"active"_s, 3.2 * gib, 10 * gib);
    const auto connection = Page::Connection;
    const auto usage = Page::Usage;
    const auto settings = Page::Settings;
    // The first device has the id that signedIn gives to the state's own device, the second tries
    // a name too long for its line, and the third is already revoked.
    const ScreenState devices = idle.with([](VpnModelState &s) {
        s.devices = QJsonArray{
            QJsonObject{{u"id"_s, QLatin1String(ScreenState::deviceId)}, {u"name"_s, u"Sam’s laptop"_s}},
            QJsonObject{{u"id"_s, u"device-2"_s},
                        {u"name"_s, u"Studio desktop with a very long name that does not fit on one line"_s}},
            QJsonObject{
                {u"id"_s, u"device-3"_s}, {u"name"_s, u"Old tablet"_s}, {u"revoked_at"_s, u"2026-11-02T10:00:00Z"_s}},
        };
    });
    // Routing is ready and the selection is switched on, but no bypass networks are set: an IP
    // rule would take precedence and the application row would read as off.
    const ScreenState withApps = idle.with([](VpnModelState &s) {
        s.appRouting = AppRoutingState::ready;
        s.appSplit = AppSplitSettings(true, {u"C:\\Program Files\\Mail\\mail.exe"_s, u"C:\\Tools\\Editor\\code.exe"_s});
    });
    ScreenState live = up.withTraffic(60, 0, 0);
    // Rates that rise and fall, so the two lines show their shapes.
    live = live.with([](VpnModelState &s) {
        // Drops the flat samples from withTraffic. They cover the same minute as the ones added
        // below, which must form the whole history.
        s.traffic = {};
        TrafficSample sample;
        sample.available = sample.connected = true;
        sample.id = u"tunnel-1"_s;
        // The first of 61 samples, one second apart. The last falls 60 seconds later, at 12:00:00,
        // which is the fixture's own "now".
        sample.timestamp = QDateTime(QDate(2026, 6, 1), QTime(11, 59));
        for (int i = 0; i <= 60; ++i) {
            s.traffic.add(sample);
            // The counters are running totals, so what is added here is the rate for the next
            // second. For i = 11 that is 400,000 + 11 * 90,000 + 4 * 30,000 = 1,510,000 bytes. The
            // cycles of 12 and 7 steps do not line up within the minute, so the curve does not
            // simply repeat.
            sample.received += 400'000 + (i % 12) * 90'000 + (i % 7) * 30'000;
            // Climbs from 60,000 to 160,000 bytes per second in five steps, then drops back.
            sample.sent += 60'000 + (i % 5) * 25'000;
            sample.timestamp = sample.timestamp.addSecs(1);
        }
        (*s.usage)[u"reported_at"_s] = double(QDateTime(QDate(2026, 6, 1), QTime(11, 59, 48)).toSecsSinceEpoch());
        (*s.usage)[u"account"_s] =
            QJsonObject{{u"plan"_s, u"free"_s},
                        {u"used"_s, 2.5e9},
                        {u"allowance"_s, 10e9},
                        {u"expires"_s, double(QDateTime(QDate(2026, 6, 29), QTime(17, 4)).toSecsSinceEpoch())}};
    });
    return {
        {u"disconnected"_s, {connection, idle}},
        {u"connecting"_s, {connection, idle.with([](VpnModelState &s) {
                               // No connection has been assigned at this point, and tunnelUp keeps
                               // the value it has in the idle state.
                               s.busy = true;
                               s.phase = VpnPhase::connecting;
                           })}},
        {u"protected"_s, {connection, up}},
        {u"leak-check"_s, {connection, up.with([](VpnModelState &s) {
                               // Three rows pass and the DNS row fails, so both looks appear
                               // together. The gateway address in the texts is the host part of
                               // ScreenState::endpoint and has to change along with it.
                               s.leakRows = {
                                   {u"IPv4 exit"_s, true, u"Left through the gateway as 203.0.113.7"_s},
                                   {u"IPv6"_s, true, u"Blocked: no IPv6 connection could be made"_s},
                                   {u"DNS"_s, false, u"Resolved by 192.0.2.1, not through the gateway (203.0.113.7)"_s},
                                   {u"Kill switch"_s, true, u"On"_s},
                               };
                           })}},
        {u"app-bypass"_s, {connection, up.with([](VpnModelState &s) { s.appRouting = AppRoutingState::active; })}},
        {u"reconnecting-kill-switch"_s, {connection, up.with([](VpnModelState &s) {
                                             s.busy = true;
                                             s.phase = VpnPhase::reconnecting;
                                             // Only the running tunnel is gone. tunnelWanted, the
                                             // region and the connection stay as protectedTunnel
                                             // set them.
                                             s.tunnelUp = false;
                                             s.killSwitch = true;
                                         })}},
        {u"internet-blocked"_s,
         {connection, idle.withConnection(u"ap-southeast-1"_s).with([](VpnModelState &s) { s.killSwitch = true; })}},
        {u"device-removed"_s, {connection, idle.withDevice(u"revoked"_s, 1.5 * gib, 10 * gib)}},
        {u"usage-live"_s, {usage, live}},
        {u"usage-unavailable"_s, {usage, live.with([](VpnModelState &s) {
                                      // The usage figures and the traffic history stay in the
                                      // state. They are only marked: telemetry is off, a
                                      // placeholder sample ends the history, and the usage object
                                      // is flagged as stale.
                                      s.telemetryAvailable = false;
                                      s.traffic.add(
                                          TrafficSample::placeholder(QDateTime(QDate(2026, 6, 1), QTime(12, 0))));
                                      (*s.usage)[u"stale"_s] = true;
                                  })}},
        {u"account"_s, {Page::Account, devices}},
        {u"settings"_s, {settings, withApps}},
        {u"exit-dialog"_s,
         {connection, up.with([](VpnModelState &s) { s.killSwitch = true; }),
          [](QQuickWindow &, VpnShell &shell, ModelHarness &) { shell.exitFromTray(); }}},
        {u"remove-device"_s,
         {Page::Account, devices,
          [](QQuickWindow &window, VpnShell &, ModelHarness &) {
              // The control is named after the device it removes, here "remove device-1", so the
              // dialog is about the device the user is signed in on.
              click(window, u"remove "_s + QLatin1String(ScreenState::deviceId));
          }}},
        {u"diagnostics-saved"_s,
         {settings, withApps,
          [](QQuickWindow &window, VpnShell &, ModelHarness &) {
              // Installed before the click, because the click starts the save that asks for a file
              // name. Otherwise the save would reach whatever dialog was installed before.
              installFileDialog(std::make_shared<TemporaryFileSaveDialog>());
              click(window, u"saveDiagnostics"_s);
          }}},
        {u"picker"_s, {settings, withApps, openPicker}},
        {u"picker-error"_s,
         {settings, withApps,
          [](QQuickWindow &window, VpnShell &shell, ModelHarness &harness) {
              // The failure is scripted before anything is pressed, so that the search started by
              // the last click meets it.
              harness.account->fail(u"ListInstalledApps"_s, u"The storage helper failed."_s);
              openPicker(window, shell, harness);
              // Lets the picker come up first; click() finds only visible controls.
              harness.settle();
              click(window, u"findInstalledApps"_s);
          }}},
        {u"installed-apps"_s,
         {settings, withApps,
          [](QQuickWindow &window, VpnShell &shell, ModelHarness &harness) {
              const auto app = [](const QString &name, const QString &path) {
                  return QJsonObject{{u"name"_s, name}, {u"path"_s, path}};
              };
              // The editor's path is also one of the two in withApps, so the list shows an
              // application that is already chosen next to two that are not.
              harness.account->answer(
                  u"ListInstalledApps"_s,
                  QJsonObject{{u"apps"_s,
                               QJsonArray{app(u"Chat"_s, u"C:\\Program Files\\Chat\\chat.exe"_s),
                                          app(u"Code Editor"_s, u"C:\\Tools\\Editor\\code.exe"_s),
                                          app(u"Video Player"_s, u"C:\\Program Files\\Video\\player.exe"_s)}}});
              openPicker(window, shell, harness);
              harness.settle();
              click(window, u"findInstalledApps"_s);
          }}},
    };
}

} // namespace

// Runs the real start-up to its end on scripted services, then swaps in the chosen state and opens
// the dialog if there is one. The exit code is 1 for a missing or unknown situation, for a window
// that could not be made and for a picture that could not be saved.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(u"situation"_s, u"what the page shows"_s);
    parser.addOption({u"dark"_s, u"the dark theme"_s});
    parser.addOption({u"width"_s, u"window width"_s, u"points"_s, u"1000"_s});
    parser.addOption({u"height"_s, u"window height"_s, u"points"_s, u"900"_s});
    parser.addOption({u"save"_s, u"write the window as a PNG file and quit"_s, u"file"_s});
    // Ends the program itself, with a message, when an option is unknown or lacks its value.
    parser.process(app);
    // Must live as long as found, which is an iterator into this map and is used until the dialog
    // has been opened.
    const auto all = situations();
    const auto found =
        parser.positionalArguments().isEmpty() ? all.end() : all.find(parser.positionalArguments().first());
    if (found == all.end()) {
        QStringList names;
        for (const auto &[name, situation] : all)
            names.append(name);
        qCritical("choose one of: %s", qPrintable(names.join(u", "_s)));
        return 1;
    }
    // The shell signs in on scripted services, then shows the situation's state.
    ModelHarness harness;
    // Scripted before the app starts, because start-up asks these services for the user.
    harness.serveSignedInUser();
    Messenger messenger;
    AppEnvironment environment;
    environment.clock = &harness.clock;
    environment.messenger = &messenger;
    // Fixed, so the app is told the same system on whichever machine the gallery runs.
    environment.platform.os = OperatingSystem::Linux;
    environment.platform.environment = {}; // no appearance file: the theme choice is not saved
    // Moves the harness's model out, so this can serve one call only. From here on the model is
    // reached through shell->model(). The harness is captured by reference and has to outlive the
    // app.
    environment.createModel = [&harness](Clock &) { return std::move(harness.model); };
    // Declared before the window, so the window is destroyed first and its engine after it.
    QQmlEngine engine;
    const std::unique_ptr<QQuickWindow> root = startKavriVpnApp(engine, environment);
    QQuickWindow *window = root.get();
    if (!window)
        return 1;
    // Text that is not a number becomes 0 here, without a message.
    window->resize(parser.value(u"width"_s).toInt(), parser.value(u"height"_s).toInt());
    window->setTitle(u"gallery-"_s + found->first);
    window->show();
    KavriVpnApp *kavriApp = KavriVpnApp::of(&engine);
    VpnShell *shell = kavriApp->shell();
    // The fixture may go in only after loading has ended, or the start-up flow would write its own
    // results over it. The shell may have no model at first, hence the null check.
    harness.runUntil([shell] { return shell->model() && !shell->model()->loading(); }, "start-up");
    if (parser.isSet(u"dark"_s))
        kavriApp->changeTheme(ThemeMode::Dark);
    // Replaces the whole state, including what start-up has just read. Writing through the test
    // access tells nobody, so notifyListeners() must follow before the page shows the new values.
    VpnModelTestAccess::state(*shell->model()) = found->second.state.state;
    shell->select(found->second.page);
    shell->model()->notifyListeners();
    harness.settle();
    if (found->second.open) {
        // Laid out and drawn first, as when a user opens the dialog.
        QTest::qWait(50);
        found->second.open(*window, *shell, harness);
        harness.settle();
    }
    // Without --save the window stays open until the user closes it.
    if (parser.isSet(u"save"_s)) {
        // Real time, not the model's: the theme's cross-fade runs on the window's animation clock.
        QTimer::singleShot(AppColors::crossFadeMilliseconds + 400, window, [window, file = parser.value(u"save"_s)] {
            // The value passed to exit() is what app.exec() returns below. The window is also the
            // timer's context object, so the callback is dropped if the window is destroyed first.
            QCoreApplication::exit(window->grabWindow().save(file, "PNG") ? 0 : 1);
        });
    }
    return app.exec();
}
