#include "core/platform.h"

#include <QCoreApplication>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

QString besideExecutable(const PlatformContext &context, const QString &fileName)
{
    const QChar separator = context.os == OperatingSystem::Windows ? u'\\' : u'/';
    return context.executableDir + separator + fileName;
}

// A missing SystemRoot leaves a path that does not start, which the callers report as a failed start.
QString windowsPowerShell(const PlatformContext &context)
{
    return context.environment.value(u"SystemRoot"_s) + u"\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"_s;
}

QStringList powerShellScriptArguments(const QString &script)
{
    return {u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-File"_s, script};
}

} // namespace

PlatformContext PlatformContext::current()
{
    PlatformContext context;
#ifdef Q_OS_WIN
    context.os = OperatingSystem::Windows;
#else
    context.os = OperatingSystem::Linux;
#endif
    context.environment = QProcessEnvironment::systemEnvironment();
    context.executableDir = QCoreApplication::applicationDirPath();
    return context;
}

QString storageHelperPath(const PlatformContext &context)
{
    return besideExecutable(context, context.os == OperatingSystem::Windows ? u"account-store.ps1"_s : u"account-store"_s);
}

CommandLine storageHelperCommand(const PlatformContext &context, const QString &action)
{
    const QStringList actionArguments{u"-Action"_s, action, u"-Beta"_s};
    if (context.os == OperatingSystem::Windows)
        return {windowsPowerShell(context), powerShellScriptArguments(storageHelperPath(context)) + actionArguments};
    return {storageHelperPath(context), actionArguments};
}

QString telemetryPath(const PlatformContext &context)
{
    return besideExecutable(context, context.os == OperatingSystem::Windows ? u"telemetry.ps1"_s : u"telemetry"_s);
}

CommandLine telemetryCommand(const PlatformContext &context)
{
    if (context.os == OperatingSystem::Windows)
        return {windowsPowerShell(context), powerShellScriptArguments(telemetryPath(context))};
    return {telemetryPath(context), {}};
}

QString tunnelServicePath(const PlatformContext &context)
{
    return besideExecutable(context, context.os == OperatingSystem::Windows ? u"KavriVpnTunnelService.exe"_s : u"KavriVpnTunnelService"_s);
}

CommandLine tunnelServiceCommand(const PlatformContext &context, const QString &command)
{
    return {tunnelServicePath(context), {u"--request"_s, command}};
}

QString connectivityBackend(const PlatformContext &context)
{
    return context.os == OperatingSystem::Windows ? u"networklistmanager"_s : u"networkmanager"_s;
}

std::optional<QString> appearanceFilePath(const PlatformContext &context)
{
    const QProcessEnvironment &env = context.environment;
    if (context.os == OperatingSystem::Windows) {
        const QString localAppData = env.value(u"LOCALAPPDATA"_s);
        if (localAppData.isEmpty())
            return std::nullopt;
        return localAppData + u"\\KavriVPN\\appearance.txt"_s;
    }
    const QString configHome = env.value(u"XDG_CONFIG_HOME"_s);
    if (!configHome.isEmpty())
        return configHome + u"/KavriVPN/appearance.txt"_s;
    const QString home = env.value(u"HOME"_s);
    if (!home.isEmpty())
        return home + u"/.config/KavriVPN/appearance.txt"_s;
    return std::nullopt;
}

std::optional<CommandLine> portalOpenerCommand(const PlatformContext &context, const QString &url)
{
    if (context.os == OperatingSystem::Windows)
        return CommandLine{u"explorer.exe"_s, {url}};
    return std::nullopt;
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

} // namespace kavri
