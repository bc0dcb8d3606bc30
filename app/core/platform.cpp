/*
 * Turns a PlatformContext into the paths, command lines and texts that differ between Windows and
 * Linux. The system is chosen at run time from the context or an OperatingSystem argument, so both
 * branches are compiled on either platform; only PlatformContext::current() depends on the build.
 * Command functions take their file from the matching path function, so the file a caller checks
 * for is the one the command names. helperFolder() and applicationPath() also look at the disk. An
 * empty optional means that the system or its environment offers no answer.
 */
#include "core/platform.h"

#include "core/build_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// The separator follows the context, not the machine, and folder is kept as it is: C:/Apps and
// telemetry.ps1 give C:/Apps\telemetry.ps1 for a Windows context, even when this runs on Linux.
QString inFolder(const PlatformContext &context, const QString &folder, const QString &fileName)
{
    const QChar separator = context.os == OperatingSystem::Windows ? u'\\' : u'/';
    return folder + separator + fileName;
}

QString inHelperFolder(const PlatformContext &context, const QString &fileName)
{
    return inFolder(context, helperFolder(context), fileName);
}

// The tunnel service's programs: the helpers', unless a development build is pointed at others.
QString inTunnelProgramFolder(const PlatformContext &context, const QString &fileName)
{
    // value_or() evaluates its argument first, so helperFolder() and its folder check run even
    // when the development setting is present.
    return inFolder(context, settings::developmentTunnelPrograms(context.environment).value_or(helperFolder(context)),
                    fileName);
}

// A missing SystemRoot leaves a path that does not start, which the callers report as a failed start.
QString windowsPowerShell(const PlatformContext &context)
{
    return context.environment.value(u"SystemRoot"_s) + u"\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"_s;
}

QStringList powerShellScriptArguments(const QString &script)
{
    // PowerShell passes everything after -File and the script path to the script itself. The
    // script must therefore stay last in this list, and callers append the script's own arguments
    // behind it.
    return {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-File"_s, script};
}

// The texts are char16_t literals, which last as long as the program and let the table be
// constexpr; a QString is built only on lookup.
struct PlatformTexts
{
    PlatformText text;
    const char16_t *windows;
    const char16_t *linux;
};

// Each PlatformText value needs an entry here, since platformText() has no fallback text. The
// order is free, because the lookup compares the value and does not index.
constexpr std::array platformTexts{
    PlatformTexts{PlatformText::StorageHelperMissing,
                  u"Install the latest Kavri VPN build to use Windows account storage.",
                  u"Install the latest Kavri VPN build to use protected account storage."},
    PlatformTexts{PlatformText::StorageUnavailable, u"Windows protected storage is unavailable. Retry this action.",
                  u"Protected storage is unavailable. Retry this action."},
    PlatformTexts{PlatformText::SplitPolicyUnverified, u"Windows could not verify the split tunneling policy.",
                  u"The tunnel service could not verify the split tunneling policy."},
    PlatformTexts{PlatformText::AppPolicyUnverified, u"Windows could not verify the app bypass policy.",
                  u"The tunnel service could not verify the app bypass policy."},
    PlatformTexts{PlatformText::FirewallStatusUnavailable, u"Windows firewall status is unavailable.",
                  u"Firewall status is unavailable."},
    PlatformTexts{PlatformText::AppRoutingNeeded,
                  u"App bypass needs the Windows routing driver and an empty IP bypass list.",
                  u"App bypass needs the tunnel service\u2019s app routing and an empty IP bypass list."},
    PlatformTexts{PlatformText::NoInternetWithKillSwitch,
                  u"Windows reports no internet access. Check the kill switch in Settings.",
                  u"The system reports no internet access. Check the kill switch in Settings."},
    PlatformTexts{PlatformText::NoInternet, u"Windows reports no internet access. Check Wi-Fi or Ethernet.",
                  u"The system reports no internet access. Check Wi-Fi or Ethernet."},
    PlatformTexts{PlatformText::BrowseForApplications, u"Browse for .exe", u"Browse for a program"},
    PlatformTexts{PlatformText::ApplicationFileType, u"Windows applications", u"Programs"},
    PlatformTexts{PlatformText::SearchInstalledApplications, u"Search Start menu", u"Search applications"},
    PlatformTexts{PlatformText::ApplicationPickerFailed, u"Kavri VPN could not open the Windows app picker. Try again.",
                  u"Kavri VPN could not open the file chooser. Try again."},
    PlatformTexts{PlatformText::InstalledApplicationsUnreadable,
                  u"Kavri VPN could not read the Windows Start menu. Browse for the app instead.",
                  u"Kavri VPN could not read the installed applications. Browse for the program instead."},
};

} // namespace

PlatformContext PlatformContext::current()
{
    PlatformContext context;
#ifdef Q_OS_WIN
    context.os = OperatingSystem::Windows;
#else
    // Any build that is not for Windows is treated as Linux.
    context.os = OperatingSystem::Linux;
#endif
    context.environment = QProcessEnvironment::systemEnvironment();
    // Qt knows this folder only once the QCoreApplication exists, so current() must be called
    // after the application object is created.
    context.executableDir = QCoreApplication::applicationDirPath();
    return context;
}

QString helperFolder(const PlatformContext &context)
{
    if (context.os == OperatingSystem::Linux && context.executableDir.endsWith(u"/bin"_s)) {
        // chopped(3) drops "bin" but keeps the slash before it: /usr/bin becomes /usr/ and then
        // /usr/libexec/kavri. The test for "/bin" with its slash keeps a folder such as /opt/robin
        // out.
        const QString installed = context.executableDir.chopped(3) + u"libexec/kavri"_s;
        if (QFileInfo(installed).isDir())
            return installed;
    }
    return context.executableDir;
}

QString storageHelperPath(const PlatformContext &context)
{
    return inHelperFolder(context,
                          context.os == OperatingSystem::Windows ? u"account-store.ps1"_s : u"account-store"_s);
}

// For an action A and helpers in /opt/kavri, Linux gets /opt/kavri/account-store with -Action A
// -Beta. Windows gets the same three arguments after the script path, with PowerShell as the
// program.
CommandLine storageHelperCommand(const PlatformContext &context, const QString &action)
{
    const QStringList actionArguments{u"-Action"_s, action, u"-Beta"_s};
    if (context.os == OperatingSystem::Windows)
        return {windowsPowerShell(context), powerShellScriptArguments(storageHelperPath(context)) + actionArguments};
    return {storageHelperPath(context), actionArguments};
}

QString telemetryPath(const PlatformContext &context)
{
    return inTunnelProgramFolder(context, context.os == OperatingSystem::Windows ? u"telemetry.ps1"_s : u"telemetry"_s);
}

// On Windows the command's program is PowerShell and the telemetry file is only its last argument,
// so a check that telemetry is installed has to use telemetryPath() and not the command's program.
CommandLine telemetryCommand(const PlatformContext &context)
{
    if (context.os == OperatingSystem::Windows)
        return {windowsPowerShell(context), powerShellScriptArguments(telemetryPath(context))};
    return {telemetryPath(context), {}};
}

QString tunnelServicePath(const PlatformContext &context)
{
    return inTunnelProgramFolder(
        context, context.os == OperatingSystem::Windows ? u"KavriVpnTunnelService.exe"_s : u"KavriVpnTunnelService"_s);
}

CommandLine tunnelServiceCommand(const PlatformContext &context, const QString &command)
{
    // The command is a single list entry, so spaces inside it do not split it into several
    // arguments.
    return {tunnelServicePath(context), {u"--request"_s, command}};
}

QString connectivityBackend(const PlatformContext &context)
{
    return context.os == OperatingSystem::Windows ? u"networklistmanager"_s : u"networkmanager"_s;
}

namespace {

// A file below the user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
std::optional<QString> linuxConfigFile(const QProcessEnvironment &env, const QString &relative)
{
    // value() gives an empty string for an unset variable, so unset and empty are treated alike
    // and both fall through to HOME.
    const QString configHome = env.value(u"XDG_CONFIG_HOME"_s);
    if (!configHome.isEmpty())
        return configHome + u'/' + relative;
    // Without this check an empty HOME would give a path below /.config at the root of the file
    // system.
    const QString home = env.value(u"HOME"_s);
    if (!home.isEmpty())
        return home + u"/.config/"_s + relative;
    return std::nullopt;
}

} // namespace

std::optional<QString> appearanceFilePath(const PlatformContext &context)
{
    const QProcessEnvironment &env = context.environment;
    if (context.os == OperatingSystem::Windows) {
        const QString localAppData = env.value(u"LOCALAPPDATA"_s);
        // An empty LOCALAPPDATA would otherwise leave \KavriVPN\appearance.txt, a path at the root
        // of the current drive.
        if (localAppData.isEmpty())
            return std::nullopt;
        return localAppData + u"\\KavriVPN\\appearance.txt"_s;
    }
    return linuxConfigFile(env, u"KavriVPN/appearance.txt"_s);
}

std::optional<QString> autostartEntryPath(const PlatformContext &context)
{
    if (context.os == OperatingSystem::Windows)
        return std::nullopt;
    return linuxConfigFile(context.environment, u"autostart/kavri-vpn.desktop"_s);
}

QString hostProgram(const PlatformContext &context)
{
    // Joined with a forward slash on both systems, as Qt writes executableDir; displayPath() gives
    // the backslash form where Windows needs it.
    return context.executableDir + (context.os == OperatingSystem::Windows ? u"/KavriVPN.exe"_s : u"/KavriVPN"_s);
}

std::optional<CommandLine> portalOpenerCommand(const PlatformContext &context, const QString &url)
{
    if (context.os == OperatingSystem::Windows)
        return CommandLine{u"explorer.exe"_s, {url}};
    return std::nullopt;
}

QString platformText(OperatingSystem os, PlatformText text)
{
    for (const PlatformTexts &entry : platformTexts) {
        if (entry.text == text)
            return QString::fromUtf16(os == OperatingSystem::Windows ? entry.windows : entry.linux);
    }
    // Reached only when the table lacks the value. Q_UNREACHABLE() promises the compiler that this
    // cannot happen, so in a release build a missing entry is undefined behaviour and not an empty
    // text.
    Q_UNREACHABLE();
    return {};
}

QString displayPath(OperatingSystem os, const QString &path)
{
    // replace() edits in place, so it works on a copy and the caller's path stays unchanged.
    return os == OperatingSystem::Windows ? QString(path).replace(u'/', u'\\') : path;
}

QString fileNameOf(OperatingSystem os, const QString &path)
{
    // In C:\Apps\a.exe the last backslash is at index 7, so mid(8) gives a.exe. Without a
    // separator lastIndexOf() gives -1 and mid(0) returns the whole path. On Windows only
    // backslashes count, so a path with forward slashes has to go through displayPath() first.
    return path.mid(path.lastIndexOf(os == OperatingSystem::Windows ? u'\\' : u'/') + 1);
}

QStringList applicationExtensions(OperatingSystem os)
{
    return os == OperatingSystem::Windows ? QStringList{u"exe"_s} : QStringList{};
}

std::optional<QString> applicationPath(OperatingSystem os, const QString &candidate)
{
    if (os == OperatingSystem::Windows) {
        // Only the ending is tested, in any case: Tool.EXE passes, and the file need not exist.
        if (!candidate.toLower().endsWith(u".exe"_s))
            return std::nullopt;
        return candidate;
    }
    const QFileInfo file(candidate);
    // The leading slash is required because QFileInfo would resolve a relative name against the
    // working directory, which has nothing to do with the user's choice.
    if (!candidate.startsWith(u'/') || !file.isFile() || !file.isExecutable())
        return std::nullopt;
    // The checks above follow symbolic links, so a link to a program passes and its target is
    // returned here. They also come first because canonicalFilePath() is empty for a file that
    // does not exist.
    return file.canonicalFilePath();
}

QString applicationKey(OperatingSystem os, const QString &path)
{
    // cleanPath() works on the text alone: /opt//app/../tool becomes /opt/tool, links are not
    // resolved and case still counts. The Windows key changes only the case, so both paths must
    // already use the same separators.
    return os == OperatingSystem::Windows ? path.toLower() : QDir::cleanPath(path);
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

namespace {

// Mesa's reading of a yes/no variable.
bool mesaFlag(const QString &value)
{
    // Compared in lower case, so TRUE and Yes count too; an unset variable, 0 or any other word
    // reads as no.
    static const QStringList yes{u"1"_s, u"true"_s, u"y"_s, u"yes"_s};
    return yes.contains(value.toLower());
}

} // namespace

// The first rule that matches decides, and its reason says which one it was. The probe therefore
// counts only on Linux, after the environment variables have left the question open.
QuickRendererChoice chooseQuickRenderer(const PlatformContext &context, const OpenGlProbe &probe)
{
    const QProcessEnvironment &env = context.environment;
    // Qt Quick reads these two variables itself, so a value in either means Default here, even
    // QT_QUICK_BACKEND=software.
    for (const QString &variable : {u"QT_QUICK_BACKEND"_s, u"QSG_RHI_BACKEND"_s}) {
        if (!env.value(variable).isEmpty())
            return {QuickRenderer::Default, variable + u" is set to \""_s + env.value(variable) + u"\""_s};
    }
    if (context.os == OperatingSystem::Windows)
        return {QuickRenderer::Default, u"Windows picks its graphics API"_s};
    static const QStringList rasterisers{u"llvmpipe"_s, u"softpipe"_s, u"swrast"_s};
    const QString gallium = env.value(u"GALLIUM_DRIVER"_s).toLower();
    // A driver outside the list, such as radeonsi, does not settle the matter: the checks below
    // still apply.
    if (rasterisers.contains(gallium))
        return {QuickRenderer::Software, u"OpenGL is the software rasteriser "_s + gallium + u" (GALLIUM_DRIVER)"_s};
    if (mesaFlag(env.value(u"LIBGL_ALWAYS_SOFTWARE"_s)))
        return {QuickRenderer::Software, u"OpenGL is a software rasteriser (LIBGL_ALWAYS_SOFTWARE)"_s};
    // Either missing capability leads to the software renderer; the order only decides which
    // reason is given when both are missing.
    if (!probe.directRendering)
        return {QuickRenderer::Software,
                u"the display server offers no direct rendering, so OpenGL is a software rasteriser"_s};
    if (!probe.gpuDevice)
        return {QuickRenderer::Software, u"there is no GPU device, so OpenGL is a software rasteriser"_s};
    return {QuickRenderer::Default, u"a GPU is available"_s};
}

} // namespace kavri
