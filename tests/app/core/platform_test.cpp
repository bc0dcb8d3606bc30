#include "core/platform.h"

#include "core/build_settings.h"

#include "temp_folder.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using kavri::CommandLine;
using kavri::OperatingSystem;
using kavri::PlatformContext;
using kavri::PlatformText;

Q_DECLARE_METATYPE(kavri::CommandLine)
Q_DECLARE_METATYPE(kavri::PlatformText)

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

void addText(PlatformText text, const QString &expected)
{
    QTest::addRow("%d", int(text)) << text << expected;
}

void addTextColumns()
{
    QTest::addColumn<PlatformText>("text");
    QTest::addColumn<QString>("expected");
}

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

        QTest::newRow("windows storage") << windows << u"storage"_s
                                         << CommandLine{powerShell,
                                                        {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s,
                                                         u"-File"_s, windowsDir + u"\\account-store.ps1"_s,
                                                         u"-Action"_s, u"Load"_s, u"-Beta"_s}};
        QTest::newRow("windows telemetry") << windows << u"telemetry"_s
                                           << CommandLine{powerShell,
                                                          {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s,
                                                           u"-File"_s, windowsDir + u"\\telemetry.ps1"_s}};
        QTest::newRow("windows tunnel") << windows << u"tunnel"_s
                                        << CommandLine{windowsDir + u"\\KavriVpnTunnelService.exe"_s,
                                                       {u"--request"_s, u"KillSwitchStatus"_s}};
        QTest::newRow("windows without SystemRoot")
            << windowsNoRoot << u"telemetry"_s
            << CommandLine{u"\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"_s,
                           {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-File"_s,
                            windowsDir + u"\\telemetry.ps1"_s}};
        QTest::newRow("windows portal") << windows << u"portal"_s
                                        << CommandLine{u"explorer.exe"_s, {u"https://account.example/#sessions"_s}};

        QTest::newRow("linux storage") << linux << u"storage"_s
                                       << CommandLine{u"/opt/kavri/account-store"_s,
                                                      {u"-Action"_s, u"Load"_s, u"-Beta"_s}};
        QTest::newRow("linux telemetry") << linux << u"telemetry"_s << CommandLine{u"/opt/kavri/telemetry"_s, {}};
        QTest::newRow("linux tunnel") << linux << u"tunnel"_s
                                      << CommandLine{u"/opt/kavri/KavriVpnTunnelService"_s,
                                                     {u"--request"_s, u"KillSwitchStatus"_s}};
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
        QTest::addColumn<QString>("expected"); // empty: no appearance file

        QTest::newRow("windows") << context(OperatingSystem::Windows,
                                            {u"LOCALAPPDATA=C:\\Users\\ana\\AppData\\Local"_s}, windowsDir)
                                 << u"C:\\Users\\ana\\AppData\\Local\\KavriVPN\\appearance.txt"_s;
        QTest::newRow("windows empty LOCALAPPDATA")
            << context(OperatingSystem::Windows, {u"LOCALAPPDATA="_s}, windowsDir) << QString();
        QTest::newRow("windows no LOCALAPPDATA")
            << context(OperatingSystem::Windows, {u"HOME=C:\\x"_s}, windowsDir) << QString();
        QTest::newRow("linux XDG_CONFIG_HOME")
            << context(OperatingSystem::Linux, {u"XDG_CONFIG_HOME=/cfg"_s, u"HOME=/home/ana"_s}, u"/opt"_s)
            << u"/cfg/KavriVPN/appearance.txt"_s;
        QTest::newRow("linux HOME") << context(OperatingSystem::Linux, {u"XDG_CONFIG_HOME="_s, u"HOME=/home/ana"_s},
                                               u"/opt"_s)
                                    << u"/home/ana/.config/KavriVPN/appearance.txt"_s;
        QTest::newRow("linux neither") << context(OperatingSystem::Linux, {}, u"/opt"_s) << QString();
    }

    void appearanceFile()
    {
        QFETCH(PlatformContext, platform);
        QFETCH(QString, expected);
        QCOMPARE(kavri::appearanceFilePath(platform).value_or(QString()), expected);
    }

    void autostartEntry_data()
    {
        QTest::addColumn<PlatformContext>("platform");
        QTest::addColumn<QString>("expected"); // empty: no autostart entry

        QTest::newRow("windows") << context(OperatingSystem::Windows,
                                            {u"LOCALAPPDATA=C:\\Users\\ana\\AppData\\Local"_s}, windowsDir)
                                 << QString();
        QTest::newRow("linux XDG_CONFIG_HOME")
            << context(OperatingSystem::Linux, {u"XDG_CONFIG_HOME=/cfg"_s, u"HOME=/home/ana"_s}, u"/opt"_s)
            << u"/cfg/autostart/kavri-vpn.desktop"_s;
        QTest::newRow("linux HOME") << context(OperatingSystem::Linux, {u"XDG_CONFIG_HOME="_s, u"HOME=/home/ana"_s},
                                               u"/opt"_s)
                                    << u"/home/ana/.config/autostart/kavri-vpn.desktop"_s;
        QTest::newRow("linux neither") << context(OperatingSystem::Linux, {}, u"/opt"_s) << QString();
    }

    void autostartEntry()
    {
        QFETCH(PlatformContext, platform);
        QFETCH(QString, expected);
        QCOMPARE(kavri::autostartEntryPath(platform).value_or(QString()), expected);
    }

    void windowsTexts_data()
    {
        addTextColumns();
        addText(PlatformText::StorageHelperMissing,
                u"Install the latest Kavri VPN build to use Windows account storage."_s);
        addText(PlatformText::StorageUnavailable, u"Windows protected storage is unavailable. Retry this action."_s);
        addText(PlatformText::SplitPolicyUnverified, u"Windows could not verify the split tunneling policy."_s);
        addText(PlatformText::AppPolicyUnverified, u"Windows could not verify the app bypass policy."_s);
        addText(PlatformText::FirewallStatusUnavailable, u"Windows firewall status is unavailable."_s);
        addText(PlatformText::AppRoutingNeeded,
                u"App bypass needs the Windows routing driver and an empty IP bypass list."_s);
        addText(PlatformText::NoInternetWithKillSwitch,
                u"Windows reports no internet access. Check the kill switch in Settings."_s);
        addText(PlatformText::NoInternet, u"Windows reports no internet access. Check Wi-Fi or Ethernet."_s);
        addText(PlatformText::BrowseForApplications, u"Browse for .exe"_s);
        addText(PlatformText::ApplicationFileType, u"Windows applications"_s);
        addText(PlatformText::SearchInstalledApplications, u"Search Start menu"_s);
        addText(PlatformText::ApplicationPickerFailed,
                u"Kavri VPN could not open the Windows app picker. Try again."_s);
        addText(PlatformText::InstalledApplicationsUnreadable,
                u"Kavri VPN could not read the Windows Start menu. Browse for the app instead."_s);
    }

    void windowsTexts()
    {
        QFETCH(PlatformText, text);
        QFETCH(QString, expected);
        QCOMPARE(kavri::platformText(OperatingSystem::Windows, text), expected);
    }

    void linuxTexts_data()
    {
        addTextColumns();
        addText(PlatformText::StorageHelperMissing,
                u"Install the latest Kavri VPN build to use protected account storage."_s);
        addText(PlatformText::StorageUnavailable, u"Protected storage is unavailable. Retry this action."_s);
        addText(PlatformText::SplitPolicyUnverified,
                u"The tunnel service could not verify the split tunneling policy."_s);
        addText(PlatformText::AppPolicyUnverified, u"The tunnel service could not verify the app bypass policy."_s);
        addText(PlatformText::FirewallStatusUnavailable, u"Firewall status is unavailable."_s);
        addText(PlatformText::AppRoutingNeeded,
                u"App bypass needs the tunnel service\u2019s app routing and an empty IP bypass list."_s);
        addText(PlatformText::NoInternetWithKillSwitch,
                u"The system reports no internet access. Check the kill switch in Settings."_s);
        addText(PlatformText::NoInternet, u"The system reports no internet access. Check Wi-Fi or Ethernet."_s);
        addText(PlatformText::BrowseForApplications, u"Browse for a program"_s);
        addText(PlatformText::ApplicationFileType, u"Programs"_s);
        addText(PlatformText::SearchInstalledApplications, u"Search applications"_s);
        addText(PlatformText::ApplicationPickerFailed, u"Kavri VPN could not open the file chooser. Try again."_s);
        addText(PlatformText::InstalledApplicationsUnreadable,
                u"Kavri VPN could not read the installed applications. Browse for the program instead."_s);
    }

    void linuxTexts()
    {
        QFETCH(PlatformText, text);
        QFETCH(QString, expected);
        const QString actual = kavri::platformText(OperatingSystem::Linux, text);
        QCOMPARE(actual, expected);
        QVERIFY(!actual.contains(u"Windows"_s) && !actual.contains(u"Start menu"_s) && !actual.contains(u".exe"_s));
    }

    void pathsAsThePlatformWritesThem_data()
    {
        QTest::addColumn<OperatingSystem>("os");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("windows, forward slashes") << OperatingSystem::Windows << u"C:/Program Files/Chat/chat.exe"_s
                                                  << u"C:\\Program Files\\Chat\\chat.exe"_s << u"chat.exe"_s;
        QTest::newRow("windows, bare name")
            << OperatingSystem::Windows << u"tool.exe"_s << u"tool.exe"_s << u"tool.exe"_s;
        QTest::newRow("linux") << OperatingSystem::Linux << u"/opt/Tool Box/tool"_s << u"/opt/Tool Box/tool"_s
                               << u"tool"_s;
        QTest::newRow("linux, backslash in a name")
            << OperatingSystem::Linux << u"/opt/a\\b"_s << u"/opt/a\\b"_s << u"a\\b"_s;
    }

    void pathsAsThePlatformWritesThem()
    {
        QFETCH(OperatingSystem, os);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QFETCH(QString, fileName);
        const QString displayed = kavri::displayPath(os, path);
        QCOMPARE(displayed, shown);
        QCOMPARE(kavri::fileNameOf(os, displayed), fileName);
    }

    void windowsApplicationsAreExePaths()
    {
        QCOMPARE(kavri::applicationPath(OperatingSystem::Windows, u"C:\\A\\Run.Exe"_s),
                 std::optional(u"C:\\A\\Run.Exe"_s));
        QCOMPARE(kavri::applicationPath(OperatingSystem::Windows, u"C:\\A\\notes.txt"_s), std::nullopt);
        QCOMPARE(kavri::applicationKey(OperatingSystem::Windows, u"C:\\A\\Run.Exe"_s), u"c:\\a\\run.exe"_s);
        QCOMPARE(kavri::applicationExtensions(OperatingSystem::Windows), QStringList{u"exe"_s});
    }

    void linuxApplicationsAreExecutableFiles()
    {
        const kavri::test::TempFolder folder;
        const QString tool = folder.file(u"tool"_s);
        const QString notes = folder.file(u"notes.exe"_s, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFile::link(tool, folder.filePath(u"tool-link"_s)));
        const QString canonicalTool = tool;

        QCOMPARE(kavri::applicationPath(OperatingSystem::Linux, tool), std::optional(canonicalTool));
        // A link names the program that really runs.
        QCOMPARE(kavri::applicationPath(OperatingSystem::Linux, folder.filePath(u"tool-link"_s)),
                 std::optional(canonicalTool));
        QCOMPARE(kavri::applicationPath(OperatingSystem::Linux, notes), std::nullopt);
        QCOMPARE(kavri::applicationPath(OperatingSystem::Linux, folder.path()), std::nullopt);
        QCOMPARE(kavri::applicationPath(OperatingSystem::Linux, folder.filePath(u"missing"_s)), std::nullopt);
        const QString workingFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        QCOMPARE(kavri::applicationPath(OperatingSystem::Linux, u"tool"_s), std::nullopt); // not absolute
        QDir::setCurrent(workingFolder);
        // Letter case tells two Linux files apart.
        QVERIFY(kavri::applicationKey(OperatingSystem::Linux, u"/opt/Tool"_s) !=
                kavri::applicationKey(OperatingSystem::Linux, u"/opt/tool"_s));
        QVERIFY(kavri::applicationExtensions(OperatingSystem::Linux).isEmpty());
    }

    void helpersOfAnInstalledClient()
    {
        const kavri::test::TempFolder prefix;
        const QString bin = prefix.subfolder(u"bin"_s);
        const PlatformContext installed = context(OperatingSystem::Linux, {}, bin);
        // A build tree, or a folder of its own: the helpers are beside the program.
        QCOMPARE(kavri::helperFolder(installed), bin);
        const QString libexec = prefix.subfolder(u"libexec/kavri"_s);
        QCOMPARE(kavri::helperFolder(installed), libexec);
        QCOMPARE(kavri::storageHelperCommand(installed, u"Load"_s).program, libexec + u"/account-store"_s);
        QCOMPARE(kavri::telemetryPath(installed), libexec + u"/telemetry"_s);
        QCOMPARE(kavri::tunnelServicePath(installed), libexec + u"/KavriVpnTunnelService"_s);
        // Windows keeps its helpers beside the program.
        QCOMPARE(kavri::helperFolder(context(OperatingSystem::Windows, {}, windowsDir)), windowsDir);
    }

    void developmentBuildTakesTheTunnelProgramsAndEchoFromItsEnvironment()
    {
        const PlatformContext real = context(
            OperatingSystem::Linux,
            {u"KAVRI_DEV_TUNNEL_PROGRAMS=/src/build/bin-real"_s, u"KAVRI_DEV_IP_ECHO_HOST=203.0.113.80:47444"_s},
            u"/src/build/bin"_s);
        QCOMPARE(kavri::tunnelServicePath(real), u"/src/build/bin-real/KavriVpnTunnelService"_s);
        QCOMPARE(kavri::telemetryCommand(real).program, u"/src/build/bin-real/telemetry"_s);
        // The storage helper is the build's own, whichever tunnel runs.
        QCOMPARE(kavri::storageHelperPath(real), u"/src/build/bin/account-store"_s);
        QCOMPARE(kavri::settings::ipEchoHost(real.environment), u"203.0.113.80:47444"_s);

        const PlatformContext plain =
            context(OperatingSystem::Linux, {u"KAVRI_DEV_IP_ECHO_HOST="_s}, u"/src/build/bin"_s);
        QCOMPARE(kavri::tunnelServicePath(plain), u"/src/build/bin/KavriVpnTunnelService"_s);
        QCOMPARE(kavri::settings::ipEchoHost(plain.environment), kavri::settings::ipEchoHost());
    }

    void quickRenderer_data()
    {
        QTest::addColumn<PlatformContext>("platform");
        QTest::addColumn<bool>("directRendering");
        QTest::addColumn<bool>("gpuDevice");
        QTest::addColumn<bool>("software");

        const auto linux = [](const QStringList &variables) {
            return context(OperatingSystem::Linux, variables, u"/opt"_s);
        };
        QTest::newRow("a GPU") << linux({}) << true << true << false;
        QTest::newRow("llvmpipe") << linux({u"GALLIUM_DRIVER=llvmpipe"_s}) << true << true << true;
        QTest::newRow("softpipe") << linux({u"GALLIUM_DRIVER=softpipe"_s}) << true << true << true;
        QTest::newRow("swrast") << linux({u"GALLIUM_DRIVER=swrast"_s}) << true << true << true;
        QTest::newRow("a GPU driver named") << linux({u"GALLIUM_DRIVER=radeonsi"_s}) << true << true << false;
        QTest::newRow("software forced") << linux({u"LIBGL_ALWAYS_SOFTWARE=true"_s}) << true << true << true;
        QTest::newRow("software not forced") << linux({u"LIBGL_ALWAYS_SOFTWARE=0"_s}) << true << true << false;
        QTest::newRow("no direct rendering (Xvfb, VNC)") << linux({}) << false << true << true;
        QTest::newRow("no GPU device") << linux({}) << true << false << true;
        QTest::newRow("QT_QUICK_BACKEND over a rasteriser")
            << linux({u"QT_QUICK_BACKEND=opengl"_s}) << false << false << false;
        QTest::newRow("QSG_RHI_BACKEND over a rasteriser")
            << linux({u"QSG_RHI_BACKEND=vulkan"_s, u"GALLIUM_DRIVER=llvmpipe"_s}) << true << true << false;
        QTest::newRow("empty QT_QUICK_BACKEND") << linux({u"QT_QUICK_BACKEND="_s}) << false << true << true;
        QTest::newRow("windows") << context(OperatingSystem::Windows, {}, windowsDir) << false << false << false;
    }

    void quickRenderer()
    {
        QFETCH(PlatformContext, platform);
        QFETCH(bool, directRendering);
        QFETCH(bool, gpuDevice);
        QFETCH(bool, software);
        const kavri::QuickRendererChoice choice = kavri::chooseQuickRenderer(platform, {directRendering, gpuDevice});
        QCOMPARE(choice.renderer, software ? kavri::QuickRenderer::Software : kavri::QuickRenderer::Default);
        QVERIFY(!choice.reason.isEmpty());
    }

    void quickRendererSaysWhatTheUserChose()
    {
        const PlatformContext platform = context(OperatingSystem::Linux, {u"QT_QUICK_BACKEND=opengl"_s}, u"/opt"_s);
        QCOMPARE(kavri::chooseQuickRenderer(platform, {false, false}).reason,
                 u"QT_QUICK_BACKEND is set to \"opengl\""_s);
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
