/*
 * Takes one command from its name to a result: the checks come first, then the child is awaited,
 * and its outcome becomes either the returned text or an exception. As this is a coroutine, the
 * failures reach the caller when it awaits the task, not from the call itself.
 */
#include "tunnel/tunnel_command.h"

#include "core/errors.h"
#include "protocol/tunnel_commands.h"
#include "tunnel/child_run.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString serviceMissing = u"Install the latest Kavri VPN update to enable its background service."_s;
const QString profileRequired = u"A connection profile is required."_s;
const QString invalidProfile = u"Invalid connection profile."_s;
const QString noResponse = u"The tunnel service did not respond. Check the connection before retrying."_s;
const QString unavailable = u"The tunnel service is unavailable. Repair or reinstall Kavri VPN."_s;

// The profile in standard base64 with no line breaks; at most maxProfileBytes are accepted.
QByteArray encodedProfile(const std::optional<QString> &profilePath)
{
    if (!profilePath || profilePath->isEmpty())
        throw std::invalid_argument(profileRequired.toStdString());
    QFile file(*profilePath);
    // A missing file passes this check on purpose of order: open then fails and supplies the
    // system's reason.
    if (file.exists() && file.size() > maxProfileBytes)
        throw FormatError(invalidProfile);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"%1: %2"_s.arg(*profilePath, file.errorString()));
    // Read one byte past the limit, so a file that grew since its size was taken is caught too.
    const QByteArray profile = file.read(maxProfileBytes + 1);
    if (profile.size() > maxProfileBytes)
        throw FormatError(invalidProfile);
    // A failed read shows only in error(); unchecked, an empty or shortened profile would be
    // encoded and sent.
    if (file.error() != QFileDevice::NoError)
        throw Error(u"%1: %2"_s.arg(*profilePath, file.errorString()));
    return profile.toBase64();
}

} // namespace

QCoro::Task<QString> controlTunnel(Clock &clock, PlatformContext platform, QString command,
                                   std::optional<QString> profilePath, TunnelCommandOptions options)
{
    const std::optional<TunnelCommand> known = tunnelCommandFromName(command);
    if (!known)
        throw std::invalid_argument(u"\"%1\" is not a tunnel service command"_s.arg(command).toStdString());
    // Tested before the profile is read, so a missing service is reported even when the profile is
    // bad too.
    if (!QFileInfo(tunnelServicePath(platform)).isFile())
        throw FormatError(serviceMissing);
    // Other commands ignore profilePath and send the child no input.
    const QByteArray input = *known == TunnelCommand::Configure ? encodedProfile(profilePath) : QByteArray();

    const CommandLine commandLine = tunnelServiceCommand(platform, command);
    const ChildRun run =
        co_await runChild(clock, commandLine, platform.environment, input, options.timeout, options.outputLimit);
    if (run.failedToStart)
        throw Error(run.startError);
    // Tested before the output is looked at, so text written before the time-out is not taken as
    // the answer.
    if (run.timedOut)
        throw FormatError(noResponse);
    if (run.succeeded())
        co_return run.output;
    // A failed run is explained by its standard output first, then its standard error, then a
    // fixed sentence when both are empty.
    if (!run.output.isEmpty())
        throw FormatError(run.output);
    if (!run.errorOutput.isEmpty())
        throw FormatError(run.errorOutput);
    throw FormatError(unavailable);
}

} // namespace kavri
