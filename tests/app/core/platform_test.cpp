#include "core/platform.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::CommandLine;
using kavri::OperatingSystem;
using kavri::PlatformContext;

Q_DECLARE_METATYPE(kavri::CommandLine)

namespace {

PlatformContext context(OperatingSystem os, const QStringList &variables, const QString &exeDir)
{
    PlatformContext result;
    result.os = os;
    for (const QString &variable : variables) {
        const qsizetype equals = variable.indexOf(u'=');
        result.environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    result.executableDir = exeDir;
    return result;
}

const QString windowsDir = u"C:\\Program Files\\Kavri VPN"_s;
const QString powerShell = u"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"_s;

} // namespace

class PlatformTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commands_data()
    {
        QTest::addColumn<PlatformContext>("platform");
        QTest::addColumn<QString>("facility");
        QTest::addColumn<CommandLine>("expected");

        const PlatformContext windows = context(OperatingSystem::Windows, {u"SystemRoot=C:\\Windows"_s}, windowsDir);
        const PlatformContext windowsNoRoot = context(OperatingSystem::Windows, {}, windowsDir);
        const PlatformContext linux = context(OperatingSystem::Linux, {u"HOME=/home/ana"_s}, u"/opt/kavri"_s);

        QTest::newRow("windows storage")
            << windows << u"storage"_s
            << CommandLine{powerShell, {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-File"_s,
                                        windowsDir + u"\\account-store.ps1"_s, u"-Action"_s, u"Load"_s, u"-Beta"_s}};
        QTest::newRow("windows telemetry")
            << windows << u"telemetry"_s
            << CommandLine{powerShell, {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-File"_s,
                                        windowsDir + u"\\telemetry.ps1"_s}};
        QTest::newRow("windows tunnel")
            << windows << u"tunnel"_s
            << CommandLine{windowsDir + u"\\KavriVpnTunnelService.exe"_s, {u"--request"_s, u"KillSwitchStatus"_s}};
        QTest::newRow("windows without SystemRoot")
            << windowsNoRoot << u"telemetry"_s
            << CommandLine{u"\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"_s,
                           {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-File"_s, windowsDir + u"\\telemetry.ps1"_s}};
        QTest::newRow("windows portal")
            << windows << u"portal"_s << CommandLine{u"explorer.exe"_s, {u"https://account.example/#sessions"_s}};

        QTest::newRow("linux storage")
            << linux << u"storage"_s << CommandLine{u"/opt/kavri/account-store"_s, {u"-Action"_s, u"Load"_s, u"-Beta"_s}};
        QTest::newRow("linux telemetry") << linux << u"telemetry"_s << CommandLine{u"/opt/kavri/telemetry"_s, {}};
        QTest::newRow("linux tunnel")
            << linux << u"tunnel"_s
            << CommandLine{u"/opt/kavri/KavriVpnTunnelService"_s, {u"--request"_s, u"KillSwitchStatus"_s}};
    }

    void commands()
    {
        QFETCH(PlatformContext, platform);
        QFETCH(QString, facility);
        QFETCH(CommandLine, expected);

        CommandLine actual;
        if (facility == u"storage")
            actual = kavri::storageHelperCommand(platform, u"Load"_s);
        else if (facility == u"telemetry")
            actual = kavri::telemetryCommand(platform);
        else if (facility == u"tunnel")
            actual = kavri::tunnelServiceCommand(platform, u"KillSwitchStatus"_s);
        else
            actual = kavri::portalOpenerCommand(platform, u"https://account.example/#sessions"_s).value();
        QCOMPARE(actual.program, expected.program);
        QCOMPARE(actual.arguments, expected.arguments);
    }

    void helperPathsMustExistBesideTheExecutable()
    {
        const PlatformContext windows = context(OperatingSystem::Windows, {}, windowsDir);
        QCOMPARE(kavri::storageHelperPath(windows), windowsDir + u"\\account-store.ps1"_s);
        QCOMPARE(kavri::telemetryPath(windows), windowsDir + u"\\telemetry.ps1"_s);
        QCOMPARE(kavri::tunnelServicePath(windows), windowsDir + u"\\KavriVpnTunnelService.exe"_s);
    }

    void linuxPortalUsesTheDesktop()
    {
        QVERIFY(!kavri::portalOpenerCommand(context(OperatingSystem::Linux, {}, u"/opt"_s), u"https://x"_s));
    }

    void appearanceFile_data()
    {
        QTest::addColumn<PlatformContext>("platform");
        QTest::addColumn<QString>("expected");  // empty: no appearance file

        QTest::newRow("windows") << context(OperatingSystem::Windows, {u"LOCALAPPDATA=C:\\Users\\ana\\AppData\\Local"_s}, windowsDir)
                                 << u"C:\\Users\\ana\\AppData\\Local\\KavriVPN\\appearance.txt"_s;
        QTest::newRow("windows empty LOCALAPPDATA") << context(OperatingSystem::Windows, {u"LOCALAPPDATA="_s}, windowsDir) << QString();
        QTest::newRow("windows no LOCALAPPDATA") << context(OperatingSystem::Windows, {u"HOME=C:\\x"_s}, windowsDir) << QString();
        QTest::newRow("linux XDG_CONFIG_HOME") << context(OperatingSystem::Linux, {u"XDG_CONFIG_HOME=/cfg"_s, u"HOME=/home/ana"_s}, u"/opt"_s)
                                               << u"/cfg/KavriVPN/appearance.txt"_s;
        QTest::newRow("linux HOME") << context(OperatingSystem::Linux, {u"XDG_CONFIG_HOME="_s, u"HOME=/home/ana"_s}, u"/opt"_s)
                                    << u"/home/ana/.config/KavriVPN/appearance.txt"_s;
        QTest::newRow("linux neither") << context(OperatingSystem::Linux, {}, u"/opt"_s) << QString();
    }

    void appearanceFile()
    {
        QFETCH(PlatformContext, platform);
        QFETCH(QString, expected);
        QCOMPARE(kavri::appearanceFilePath(platform).value_or(QString()), expected);
    }

    void currentContextIsThisProcess()
    {
        const PlatformContext current = PlatformContext::current();
        QCOMPARE(current.os, OperatingSystem::Linux);
        QCOMPARE(current.executableDir, QCoreApplication::applicationDirPath());
        QVERIFY(!kavri::hostName().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PlatformTest)
#include "platform_test.moc"
