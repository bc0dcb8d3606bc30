#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace kavri {

enum class OperatingSystem { Windows, Linux };

#ifdef Q_OS_WIN
inline constexpr OperatingSystem runningSystem = OperatingSystem::Windows;
#else
inline constexpr OperatingSystem runningSystem = OperatingSystem::Linux;
#endif

// What every platform difference depends on: the system, the process environment and the folder
// of the running executable. The functions below are pure, so the Windows forms are tested on
// any machine.
struct PlatformContext
{
    OperatingSystem os = OperatingSystem::Linux;
    QProcessEnvironment environment;
    QString executableDir;

    static PlatformContext current();
};

struct CommandLine
{
    QString program;
    QStringList arguments;

    bool operator==(const CommandLine &) const = default;
};

// Where the helper programs are: beside the executable, or, for a Linux client installed as
// <prefix>/bin/KavriVPN, in <prefix>/libexec/kavri when that folder exists.
QString helperFolder(const PlatformContext &context);

// The protected storage helper: the file that must exist, and how to run one action.
QString storageHelperPath(const PlatformContext &context);
CommandLine storageHelperCommand(const PlatformContext &context, const QString &action);

// The telemetry program: the file that must exist, and how to start it.
QString telemetryPath(const PlatformContext &context);
CommandLine telemetryCommand(const PlatformContext &context);

// The tunnel service executable and how to run one command.
QString tunnelServicePath(const PlatformContext &context);
CommandLine tunnelServiceCommand(const PlatformContext &context, const QString &command);

// The file that remembers the appearance; none when the environment names no folder for it.
std::optional<QString> appearanceFilePath(const PlatformContext &context);
// The desktop's autostart entry that starts Kavri VPN when the user signs in (XDG autostart:
// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart); none on Windows or when the environment
// names no folder for it.
std::optional<QString> autostartEntryPath(const PlatformContext &context);
// The window host's executable, which such an entry starts: beside this program.
QString hostProgram(const PlatformContext &context);

// How to open the account portal: a program to start, or none, meaning the desktop's URL handler.
std::optional<CommandLine> portalOpenerCommand(const PlatformContext &context, const QString &url);

// The connectivity report's backend: the Network List Manager on Windows, NetworkManager on Linux.
QString connectivityBackend(const PlatformContext &context);

// The texts shown to the user that name the platform or one of its parts.
enum class PlatformText {
    StorageHelperMissing,
    StorageUnavailable,
    SplitPolicyUnverified,
    AppPolicyUnverified,
    FirewallStatusUnavailable,
    AppRoutingNeeded,
    NoInternetWithKillSwitch,
    NoInternet,
    BrowseForApplications,
    ApplicationFileType,
    SearchInstalledApplications,
    ApplicationPickerFailed,
    InstalledApplicationsUnreadable,
};
QString platformText(OperatingSystem os, PlatformText text);

// A path as the platform writes it: backslashes on Windows, unchanged elsewhere.
QString displayPath(OperatingSystem os, const QString &path);
// The file name of such a path: the part after its last separator, or the whole path.
QString fileNameOf(OperatingSystem os, const QString &path);

// The file extensions of an application the file-open dialog offers; empty means every file.
QStringList applicationExtensions(OperatingSystem os);
// The form in which the app bypass selection keeps a chosen file, or none when it names no
// application: on Windows an .exe path, as given; on Linux an absolute path of an executable
// file, resolved to the file that really runs (what the tunnel service matches processes by).
std::optional<QString> applicationPath(OperatingSystem os, const QString &candidate);
// What two paths of one application have in common: Windows compares paths without regard to case.
QString applicationKey(OperatingSystem os, const QString &path);

// The name this computer registers its device under.
QString hostName();

// What the host can tell about the OpenGL a window would get without loading OpenGL, which
// costs more than the first frame.
struct OpenGlProbe
{
    // The display server lets its clients render on a GPU themselves (on X: DRI3 or DRI2).
    bool directRendering = true;
    // The system has a device a GPU driver could render on.
    bool gpuDevice = true;
};

enum class QuickRenderer {
    Default,  // what Qt Quick picks by itself: a GPU API, or what the user asked for
    Software, // Qt Quick's own software renderer
};

struct QuickRendererChoice
{
    QuickRenderer renderer = QuickRenderer::Default;
    QString reason;

    bool operator==(const QuickRendererChoice &) const = default;
};

// Qt Quick's renderer for the main window. A software OpenGL rasteriser drawing Qt Quick costs
// far more CPU and memory than Qt Quick's own software renderer, so it is avoided, unless the
// user chose a renderer.
QuickRendererChoice chooseQuickRenderer(const PlatformContext &context, const OpenGlProbe &probe);

} // namespace kavri
