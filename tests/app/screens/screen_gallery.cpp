// Shows the app's real window with the connection or usage page in one situation, for
// screenshots: screen_gallery <situation> [--dark] [--width W] [--height H] [--save FILE]
#include "ui/app_colors.h"
#include "ui/app_entry.h"
#include "ui/kavri_vpn_app.h"
#include "channel/messenger.h"
#include "model_harness.h"
#include "page_host.h"
#include "screen_state.h"
#include "ui/vpn_shell.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <map>

using namespace Qt::StringLiterals;
using namespace kavri;
using kavri::test::ModelHarness;
using kavri::test::PageHost;
using kavri::test::ScreenState;

namespace {

struct Situation
{
    PageHost::Page page;
    ScreenState state;
};

std::map<QString, Situation> situations()
{
    constexpr double gib = 1024.0 * 1024 * 1024;
    const ScreenState idle = ScreenState::signedIn();
    const ScreenState up = ScreenState::protectedTunnel().withDevice(u"active"_s, 3.2 * gib, 10 * gib);
    const auto connection = PageHost::Page::Connection;
    const auto usage = PageHost::Page::Usage;
    ScreenState live = up.withTraffic(60, 0, 0);
    // Rates that rise and fall, so the two lines show their shapes.
    live = live.with([](VpnModelState &s) {
        s.traffic = {};
        TrafficSample sample;
        sample.available = sample.connected = true;
        sample.id = u"tunnel-1"_s;
        sample.timestamp = QDateTime(QDate(2026, 6, 1), QTime(11, 59));
        for (int i = 0; i <= 60; ++i) {
            s.traffic.add(sample);
            sample.received += 400'000 + (i % 12) * 90'000 + (i % 7) * 30'000;
            sample.sent += 60'000 + (i % 5) * 25'000;
            sample.timestamp = sample.timestamp.addSecs(1);
        }
        (*s.usage)[u"reported_at"_s] = double(QDateTime(QDate(2026, 6, 1), QTime(11, 59, 48)).toSecsSinceEpoch());
        (*s.usage)[u"account"_s] =
            QJsonObject{{u"plan"_s, u"free"_s}, {u"used"_s, 2.5e9}, {u"allowance"_s, 10e9},
                        {u"expires"_s, double(QDateTime(QDate(2026, 6, 29), QTime(17, 4)).toSecsSinceEpoch())}};
    });
    return {
        {u"disconnected"_s, {connection, idle}},
        {u"connecting"_s, {connection, idle.with([](VpnModelState &s) {
             s.busy = true;
             s.phase = VpnPhase::connecting;
         })}},
        {u"protected"_s, {connection, up}},
        {u"app-bypass"_s, {connection, up.with([](VpnModelState &s) { s.appRouting = AppRoutingState::active; })}},
        {u"reconnecting-kill-switch"_s, {connection, up.with([](VpnModelState &s) {
             s.busy = true;
             s.phase = VpnPhase::reconnecting;
             s.tunnelUp = false;
             s.killSwitch = true;
         })}},
        {u"internet-blocked"_s, {connection, idle.withConnection(u"ap-southeast-1"_s).with([](VpnModelState &s) {
             s.killSwitch = true;
         })}},
        {u"device-removed"_s, {connection, idle.withDevice(u"revoked"_s, 1.5 * gib, 10 * gib)}},
        {u"usage-live"_s, {usage, live}},
        {u"usage-unavailable"_s, {usage, live.with([](VpnModelState &s) {
             s.telemetryAvailable = false;
             s.traffic.add(TrafficSample::placeholder(QDateTime(QDate(2026, 6, 1), QTime(12, 0))));
             (*s.usage)[u"stale"_s] = true;
         })}},
    };
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(u"situation"_s, u"what the page shows"_s);
    parser.addOption({u"dark"_s, u"the dark theme"_s});
    parser.addOption({u"width"_s, u"window width"_s, u"points"_s, u"1000"_s});
    parser.addOption({u"height"_s, u"window height"_s, u"points"_s, u"900"_s});
    parser.addOption({u"save"_s, u"write the window as a PNG file and quit"_s, u"file"_s});
    parser.process(app);
    const auto all = situations();
    const auto found = parser.positionalArguments().isEmpty() ? all.end() : all.find(parser.positionalArguments().first());
    if (found == all.end()) {
        QStringList names;
        for (const auto &[name, situation] : all)
            names.append(name);
        qCritical("choose one of: %s", qPrintable(names.join(u", "_s)));
        return 1;
    }
    // The shell signs in on scripted services, then shows the situation's state.
    ModelHarness harness;
    harness.serveSignedInUser();
    Messenger messenger;
    AppEnvironment environment;
    environment.clock = &harness.clock;
    environment.messenger = &messenger;
    environment.platform.os = OperatingSystem::Linux;
    environment.platform.environment = {};  // no appearance file: the theme choice is not saved
    environment.createModel = [&harness](Clock &) { return std::move(harness.model); };
    QQmlEngine engine;
    const std::unique_ptr<QQuickWindow> root = startKavriVpnApp(engine, environment);
    QQuickWindow *window = root.get();
    if (!window)
        return 1;
    window->resize(parser.value(u"width"_s).toInt(), parser.value(u"height"_s).toInt());
    window->setTitle(u"gallery-"_s + found->first);
    window->show();
    KavriVpnApp *kavriApp = KavriVpnApp::of(&engine);
    VpnShell *shell = kavriApp->shell();
    harness.runUntil([shell] { return shell->model() && !shell->model()->loading(); }, "start-up");
    if (parser.isSet(u"dark"_s))
        kavriApp->changeTheme(ThemeMode::Dark);
    VpnModelTestAccess::state(*shell->model()) = found->second.state.state;
    shell->select(found->second.page == PageHost::Page::Usage ? Page::Usage : Page::Connection);
    shell->model()->notifyListeners();
    harness.settle();
    if (parser.isSet(u"save"_s)) {
        // Real time, not the model's: the theme's cross-fade runs on the window's animation clock.
        QTimer::singleShot(AppColors::crossFadeMilliseconds + 400, window, [window, file = parser.value(u"save"_s)] {
            QCoreApplication::exit(window->grabWindow().save(file, "PNG") ? 0 : 1);
        });
    }
    return app.exec();
}
