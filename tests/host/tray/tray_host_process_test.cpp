#include "child_process.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "tray_desktop.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::test;
using namespace std::chrono_literals;

// The KavriVPN program on a desktop with a real tray, driven as a user would: the close box
// hides the window while the icon is docked, a second start brings it back, and the menu's
// "Exit Kavri VPN" runs the app's exit flow to its end, leaving the kill switch as it was.
class TrayHostProcessTest : public QObject
{
    Q_OBJECT
public:
    explicit TrayHostProcessTest(TrayDesktop &desktop) : m_desktop(desktop) {}

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempFolder>();
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_home->subfolder(u"runtime"_s));
        m_environment.insert(u"XDG_CONFIG_HOME"_s, m_home->subfolder(u"config"_s));
        m_environment.insert(u"XDG_DATA_HOME"_s, m_home->subfolder(u"data"_s));
        m_environment.insert(u"KAVRI_TUNNEL_STATE_DIR"_s, m_home->subfolder(u"tunnel"_s));
        QFile::setPermissions(m_home->filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void cleanup()
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished();
        }
    }

    void closeHidesWhileTheIconIsDockedAndASecondStartShows()
    {
        startHost();
        TrayDesktop::screenshot(u"20-host-window-and-icon"_s);
        // Ask again if a request meets a window that is still settling on screen.
        for (int attempt = 0; attempt < 5 && TrayDesktop::findWindow(u"Kavri VPN"_s, true); ++attempt) {
            m_desktop.requestClose(TrayDesktop::findWindow(u"Kavri VPN"_s));
            QTest::qWait(1000);
        }
        QVERIFY(!TrayDesktop::findWindow(u"Kavri VPN"_s, true));
        QTest::qWait(500);
        QCOMPARE(m_host.state(), QProcess::Running);
        QVERIFY(TrayDesktop::findWindow(u"KavriVPN"_s)); // the icon stays

        const ChildResult second = runChild(runtimeDir() + u"/KavriVPN"_s, {}, {}, m_environment, 20s);
        QCOMPARE(second.exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(TrayDesktop::findWindow(u"Kavri VPN"_s, true), 10000);
    }

    void menuExitEndsTheProgramAndKeepsTheKillSwitch()
    {
        writeTunnelState(QJsonObject{{u"killSwitch"_s, true}});
        startHost();
        // The app refuses to exit while it is still loading; ask again until it goes.
        for (int attempt = 0; attempt < 10 && m_host.state() == QProcess::Running; ++attempt) {
            const QPoint icon = TrayDesktop::windowGeometry(TrayDesktop::findWindow(u"KavriVPN"_s)).center();
            TrayDesktop::click(icon, 3);
            QTest::qWait(500);
            if (attempt == 0)
                TrayDesktop::screenshot(u"21-host-menu"_s);
            TrayDesktop::xdotool({u"key"_s, u"Up"_s, u"Return"_s}); // the last entry: "Exit Kavri VPN"
            m_host.waitForFinished(3000);
        }
        QCOMPARE(m_host.state(), QProcess::NotRunning);
        QCOMPARE(m_host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_host.exitCode(), 0);
        QCOMPARE(tunnelState().value(u"killSwitch"_s).toBool(), true);
        QVERIFY(!TrayDesktop::findWindow(u"KavriVPN"_s)); // the icon went with it
    }

private:
    void startHost()
    {
        m_host.setProcessEnvironment(m_environment);
        m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_host.start(runtimeDir() + u"/KavriVPN"_s, {});
        QVERIFY(m_host.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(TrayDesktop::findWindow(u"Kavri VPN"_s, true), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(TrayDesktop::findWindow(u"KavriVPN"_s), 20000);
    }

    QString tunnelStateFile() const { return m_home->filePath(u"tunnel/state.json"_s); }

    void writeTunnelState(const QJsonObject &state)
    {
        QFile file(tunnelStateFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(state).toJson());
    }

    QJsonObject tunnelState() const
    {
        QFile file(tunnelStateFile());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    TrayDesktop &m_desktop;
    std::unique_ptr<TempFolder> m_home;
    QProcessEnvironment m_environment;
    QProcess m_host;
};

int main(int argc, char **argv)
{
    TrayDesktop desktop; // before the application connects to its display
    QApplication application(argc, argv);
    TrayHostProcessTest test(desktop);
    return QTest::qExec(&test, argc, argv);
}

#include "tray_host_process_test.moc"
