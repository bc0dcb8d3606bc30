// The world of `tools/demo --real-tunnel` (tools/real-tunnel-world) with the client's main window
// inside its client namespace, driven through its screens as a user would (root).
#include "await.h"
#include "find_named.h"
#include "main_window.h"
#include "namespace_entry.h"
#include "netns_world.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "ui/kavri_vpn_app.h"

#include <QApplication>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;
using namespace std::chrono_literals;

namespace {

const QString worldScript = QStringLiteral(KAVRI_SOURCE_DIR "/tools/real-tunnel-world");
constexpr int settleMs = 60000;

// The demo's world, built by its own script from this build tree's programs and removed with the
// object.
class DemoWorld
{
public:
    DemoWorld() : m_id(uniqueWorldId())
    {
        const ChildResult up = runChild(worldScript, {u"up"_s, m_id, m_folder.path(), QStringLiteral(KAVRI_BUILD_DIR)},
                                        {}, QProcessEnvironment::systemEnvironment(), 60s);
        if (!up.started || up.timedOut || up.exitCode != 0)
            throw std::runtime_error("building the world: " + up.standardError.toStdString());
        m_values = readEnvironmentFile(m_folder.filePath(u"world/world.env"_s));
        m_values.insert(readEnvironmentFile(m_folder.filePath(u"client.env"_s)));
    }
    ~DemoWorld() { runChild(worldScript, {u"down"_s, m_id}, {}, QProcessEnvironment::systemEnvironment(), 60s); }
    DemoWorld(const DemoWorld &) = delete;
    DemoWorld &operator=(const DemoWorld &) = delete;

    QString value(const QString &key) const { return m_values.value(key); }

    // What the client runs with: this build's programs, and the world's tunnel daemon, tunnel
    // programs, echo and leak check resolver, as the demo gives them.
    PlatformContext clientPlatform(const TempFolder &home) const
    {
        PlatformContext platform;
        platform.executableDir = runtimeDir();
        platform.environment = QProcessEnvironment::systemEnvironment();
        for (const QString &key :
             {u"KAVRI_TUNNELD_SOCKET"_s, u"KAVRI_DEV_TUNNEL_PROGRAMS"_s, u"KAVRI_DEV_IP_ECHO_HOST"_s,
              u"KAVRI_DEV_IP_ECHO_HOST6"_s, u"KAVRI_DEV_LEAK_TEST_RESOLVER"_s})
            platform.environment.insert(key, value(key));
        platform.environment.insert(u"XDG_DATA_HOME"_s, home.subfolder(u"data"_s));
        platform.environment.insert(u"XDG_CONFIG_HOME"_s, home.subfolder(u"config"_s));
        return platform;
    }

    // The latest sign-in code the account service "mailed" to `email`.
    QString codeFor(const QString &email) const
    {
        QString code;
        const QByteArray prefix = "code for " + email.toUtf8() + ": ";
        for (const QByteArray &line : logLines(u"account-service"_s)) {
            if (line.startsWith(prefix))
                code = QString::fromLatin1(line.mid(prefix.size()));
        }
        return code;
    }

    // The addresses the echo service saw its callers come from, in order.
    QStringList echoCallers() const
    {
        QStringList callers;
        for (const QByteArray &line : logLines(u"ip-echo"_s)) {
            if (line.startsWith("connection from "))
                callers.append(QString::fromLatin1(line.mid(16)));
        }
        return callers;
    }

private:
    QList<QByteArray> logLines(const QString &service) const
    {
        QFile log(m_folder.filePath(service + u".log"_s));
        return log.open(QIODevice::ReadOnly) ? log.readAll().split('\n') : QList<QByteArray>{};
    }

    TempFolder m_folder;
    QString m_id;
    QMap<QString, QString> m_values;
};

// The main window with the app's real screens and the production model, in the world's client
// namespace. Made in order; the window goes before this process leaves the namespace, and that
// before the world goes.
struct DemoClient
{
    DemoClient() : inside(world.value(u"CLIENT_NS"_s))
    {
        const PlatformContext platform = world.clientPlatform(home);
        environment.clock = &clock;
        environment.messenger = &messenger;
        environment.platform = platform;
        environment.createModel = [platform](Clock &clock) { return VpnModel::create(clock, platform); };
        window = std::make_unique<MainWindow>(environment);
        if (!window->createWindow(u"Kavri VPN"_s, QPoint(10, 10), QSize(1040, 760)))
            throw std::runtime_error("no main window");
    }

    VpnModel *model() const
    {
        const KavriVpnApp *app = KavriVpnApp::of(window->engine());
        return app && app->shell() ? app->shell()->model() : nullptr;
    }
    QQuickItem *item(const QString &name) const { return findItem(window->window()->contentItem(), name); }
    QString text(const QString &name) const
    {
        const QQuickItem *found = item(name);
        return found && found->isVisible() ? found->property("text").toString() : QString();
    }
    bool idle() const { return model() && !model()->loading() && !model()->busy(); }
    // Runs the event loop until `condition` holds, or for a minute.
    static bool until(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, settleMs); }
    // What the window and the model show, for a failure's message.
    QString shows() const
    {
        return u"the window shows \"%1\" / \"%2\"; the model says \"%3\""_s.arg(
            text(u"statusTitle"_s), text(u"statusMessage"_s), model() ? model()->message() : u"(no model)"_s);
    }
    // Clicks the connection page's main button, which must say `text`.
    void clickMainButton(const QString &text) const
    {
        QQuickItem *button = item(u"mainButton"_s);
        if (!button || !button->isVisible() || button->property("text").toString() != text)
            throw std::runtime_error("the main button does not say " + text.toStdString());
        // Where a changed row lays its buttons out once polished, as before the next frame.
        button->parentItem()->ensurePolished();
        QTest::mouseClick(window->window(), Qt::LeftButton, {},
                          button->mapToScene(button->boundingRect().center()).toPoint());
    }

    // Asks the echo (by default its IPv4 side) from the client namespace, past the app, as any
    // other program would: its answer, or nothing when the request did not get through.
    QString probe(const QString &echoHostKey = u"KAVRI_DEV_IP_ECHO_HOST"_s) const
    {
        const QString url = u"https://%1/"_s.arg(world.value(echoHostKey));
        const ChildResult fetched =
            runChild(u"/usr/bin/curl"_s, {u"-s"_s, u"-g"_s, u"-m"_s, u"3"_s, u"--cacert"_s, developmentCaFile(), url});
        return fetched.exitCode == 0 ? QString::fromLatin1(fetched.standardOutput.trimmed()) : QString();
    }

    DemoWorld world;
    NamespaceEntry inside;
    TempFolder home;
    SystemClock clock;
    Messenger messenger;
    AppEnvironment environment;
    std::unique_ptr<MainWindow> window;
};

} // namespace

class RealTunnelDemoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Connect reaches "You’re protected" with gateway a's address as the verified exit, a switch
    // moves the exit to gateway b, the leak check then passes every row through gateway b, the
    // kill switch blocks what would leave once the tunnel is down, and turning it off lets the
    // same request through again.
    void connectSwitchCheckLeaksKillSwitchAndDisconnect()
    {
        if (const QString missing = NetnsWorld::missingPrerequisite(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        DemoClient c;
        const QString email = u"demo@example.test"_s;
        const QString clientAddress = c.world.value(u"CLIENT_ADDRESS"_s);
        const QString gatewayA = c.world.value(u"GATEWAY_A_ADDRESS"_s);
        const QString gatewayB = c.world.value(u"GATEWAY_B_ADDRESS"_s);
        QVERIFY2(c.until([&] { return c.idle(); }), qPrintable(c.shows()));
        c.model()->sendCode(email);
        QVERIFY2(c.until([&] { return c.idle() && !c.world.codeFor(email).isEmpty(); }), qPrintable(c.shows()));
        c.model()->signIn(c.world.codeFor(email));
        QVERIFY2(c.until([&] { return c.idle() && c.text(u"mainButton"_s) == u"Connect"_s; }), qPrintable(c.shows()));
        // Nothing holds the client back yet: the probe reaches the echo from the client's own
        // address, on IPv6 too, which the leak check below finds blocked.
        QCOMPARE(c.probe(), clientAddress);
        QCOMPARE(c.probe(u"KAVRI_DEV_IP_ECHO_HOST6"_s), u"2001:db8:1::2"_s);

        const qsizetype before = c.world.echoCallers().size();
        c.clickMainButton(u"Connect"_s);
        QVERIFY2(c.until([&] { return c.idle() && c.text(u"statusTitle"_s) == u"You’re protected"_s; }),
                 qPrintable(c.shows()));
        QCOMPARE(c.text(u"locationLine"_s), u"Verified IPv4 exit · "_s + gatewayA);
        // The egress check went through the tunnel: the echo saw nobody but the gateway.
        const QStringList checks = c.world.echoCallers().mid(before);
        QVERIFY(!checks.isEmpty());
        QCOMPARE(checks, QStringList(checks.size(), gatewayA));
        QCOMPARE(c.probe(), gatewayA);

        QQuickItem *locations = c.item(u"locationList"_s);
        QVERIFY(locations);
        QMetaObject::invokeMethod(locations, "activated", Q_ARG(int, 1));
        QCOMPARE(locations->property("displayText").toString(), u"Frankfurt"_s);
        c.clickMainButton(u"Switch location"_s);
        QVERIFY2(
            c.until([&] { return c.idle() && c.text(u"locationLine"_s) == u"Verified IPv4 exit · "_s + gatewayB; }),
            qPrintable(c.shows()));
        QCOMPARE(c.text(u"statusTitle"_s), u"You’re protected"_s);
        QCOMPARE(c.text(u"statusMessage"_s), u"Your VPN connection to Frankfurt is verified."_s);
        QCOMPARE(c.probe(), gatewayB);

        // The kill switch can only be turned on over a verified tunnel.
        c.model()->changeKillSwitch(true);
        QVERIFY2(c.until([&] { return c.idle() && c.model()->killSwitch() == std::optional(true); }),
                 qPrintable(c.shows()));
        QStringList verdicts;
        for (const LeakRow &row : awaitTask(c.model()->checkLeaks(), "the leak check", 30s))
            verdicts << row.name + (row.passed ? u": passed: "_s : u": failed: "_s) + row.seen;
        QCOMPARE(verdicts,
                 (QStringList{
                     u"IPv4 exit: passed: Left through the gateway as "_s + gatewayB,
                     u"IPv6: passed: Blocked: no IPv6 connection could be made"_s,
                     u"DNS: passed: Resolved through the gateway ("_s + gatewayB + u')',
                     u"Kill switch: passed: On"_s,
                 }));
        c.clickMainButton(u"Disconnect"_s);
        QVERIFY2(c.until([&] { return c.idle() && !c.model()->tunnelUp(); }), qPrintable(c.shows()));
        QCOMPARE(c.text(u"statusTitle"_s), u"Internet blocked"_s);
        const qsizetype blockedBefore = c.world.echoCallers().size();
        QCOMPARE(c.probe(), QString());
        QCOMPARE(c.world.echoCallers().size(), blockedBefore); // not one connection got through

        c.model()->changeKillSwitch(false);
        QVERIFY2(c.until([&] { return c.idle() && c.model()->killSwitch() == std::optional(false); }),
                 qPrintable(c.shows()));
        QCOMPARE(c.text(u"statusTitle"_s), u"Disconnected"_s);
        QCOMPARE(c.probe(), clientAddress);
        // The tunnel interface is gone with the tunnel.
        const ChildResult link =
            runChild(u"/usr/sbin/ip"_s, {u"link"_s, u"show"_s, c.world.value(u"TUNNEL_INTERFACE"_s)});
        QVERIFY(link.started && link.exitCode != 0);
    }
};

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    RealTunnelDemoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "real_tunnel_demo_test.moc"
