/*
 * Gathers what the app and the system report about the session and packs it into one .tar.gz.
 * saveDiagnostics() checks the target, copies the model's state, asks the tunnel service, runs ip
 * and nft one after another, and hands five text sections to written(). A failed reading puts its
 * reason in its own section and the others still go in. The model's state is picked field by
 * field: the email is shortened, and bypassed apps are counted, not named.
 */
#include "vpn_model/diagnostics_bundle.h"

#include "core/async/outcome.h"
#include "core/version.h"
#include "files/atomic_file_writer.h"
#include "files/tar_gz_archive.h"
#include "tunnel/child_run.h"
#include "vpn_model/friendly.h"
#include "vpn_model/state_json.h"
#include "vpn_model/vpn_model.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslSocket>
#include <QStandardPaths>
#include <QSysInfo>

#include <zlib.h>

#include <initializer_list>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// 1,048,576 bytes, handed to runChild() with each command.
constexpr qsizetype commandOutputLimit = 1024 * 1024;

// The named members of `record` that hold a plain value; a nested object or list is never
// copied, as it may carry fields nobody picked.
QJsonValue picked(const std::optional<QJsonObject> &record, std::initializer_list<QLatin1StringView> names)
{
    // No record gives null, while a record with none of the names gives {}, so the two stay
    // distinct in the file.
    if (!record)
        return QJsonValue::Null;
    QJsonObject fields;
    for (const QLatin1StringView name : names) {
        const QJsonValue value = record->value(name);
        // A name the record lacks is left out; one it holds as null is kept as null.
        if (!value.isUndefined() && !value.isObject() && !value.isArray())
            fields.insert(name, value);
    }
    return fields;
}

// A gateway's availability in the service's own words.
QJsonObject gatewayDetails(const VpnGateway &gateway)
{
    return {{u"available"_s, gateway.available}, {u"state"_s, optionalValue(gateway.state)}};
}

// qVersion() and zlibVersion() report the libraries loaded at run time, while QT_VERSION_STR is
// the Qt this was compiled against; with shared libraries the two can differ. The time is in UTC
// here, unlike the local time in the folder's name.
QByteArray aboutText(const QDateTime &savedAt)
{
    QStringList lines{
        u"Kavri VPN %1"_s.arg(QLatin1StringView(appVersion)),
        u"Saved: %1"_s.arg(savedAt.toUTC().toString(Qt::ISODate)),
        u"System: %1"_s.arg(QSysInfo::prettyProductName()),
        u"Kernel: %1 %2"_s.arg(QSysInfo::kernelType(), QSysInfo::kernelVersion()),
        u"Architecture: %1"_s.arg(QSysInfo::currentCpuArchitecture()),
        u"Qt: %1 (built with %2)"_s.arg(QLatin1StringView(qVersion()), QLatin1StringView(QT_VERSION_STR)),
        u"QCoro: %1"_s.arg(QLatin1StringView(KAVRI_QCORO_VERSION)),
        u"TLS: %1"_s.arg(QSslSocket::sslLibraryVersionString()),
        u"zlib: %1"_s.arg(QLatin1StringView(zlibVersion())),
    };
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// Gives one "command: answer" entry for each answer; an empty list leaves the section empty.
QByteArray tunnelServiceText(const QList<TunnelStatusAnswer> &answers)
{
    QString text;
    for (const TunnelStatusAnswer &answer : answers)
        text += answer.command + u": "_s + answer.answer + u'\n';
    return text.toUtf8();
}

// The system programs read, by name, with fixed arguments.
QList<CommandLine> routeCommands()
{
    // Plain "ip route" lists IPv4 routes alone, so IPv6 needs a run of its own.
    return {{u"ip"_s, {u"route"_s}}, {u"ip"_s, {u"-6"_s, u"route"_s}}};
}

CommandLine rulesetCommand()
{
    // Listing the ruleset usually needs root. When nft refuses, commandReading() puts the reason
    // in the section instead.
    return {u"nft"_s, {u"list"_s, u"ruleset"_s}};
}

QString commandHeading(const CommandLine &command)
{
    // Shows the bare program name, not the path it was found under, for example "$ ip -6 route".
    return u"$ "_s + (QStringList{command.program} + command.arguments).join(u' ') + u'\n';
}

const QString noOutput = u"(nothing)"_s;

// What one system program printed, under the command line it ran; or why it could not be read.
QCoro::Task<QString> commandReading(Clock &clock, DiagnosticsOptions options, CommandLine command)
{
    const QString heading = commandHeading(command);
    // Without folders the lookup would fall back to PATH.
    const QString path = options.programFolders.isEmpty()
        ? QString()
        : QStandardPaths::findExecutable(command.program, options.programFolders);
    if (path.isEmpty())
        co_return heading + u"Not readable: %1 is not installed.\n\n"_s.arg(command.program);
    // Runs the very file found above, by its path, so the lookup in the given folders decides
    // which program starts.
    const CommandLine found{path, command.arguments};
    // A named local lives in the coroutine's frame until the child has ended.
    const QByteArray noInput;
    const ChildRun run = co_await runChild(clock, found, options.platform.environment, noInput, options.commandTimeout,
                                           commandOutputLimit);
    // An empty result is spelled out, so that a table without entries does not look like a reading
    // that went missing.
    if (run.succeeded())
        co_return heading + (run.output.isEmpty() ? noOutput : run.output) + u"\n\n"_s;
    // The first cause that applies wins. A program that never started or ran out of time is named
    // as such before its error output is looked at, and the exit code is the last resort: a silent
    // failure with code 1 reads "exit code 1".
    const QString reason = run.failedToStart ? run.startError
        : run.timedOut                       ? u"no answer in time"_s
        : !run.errorOutput.isEmpty()         ? run.errorOutput
                                             : u"exit code %1"_s.arg(run.exitCode);
    co_return heading + u"Not readable: %1\n\n"_s.arg(reason);
}

// The archive's name without its extension; also the one folder inside it.
QString diagnosticsName(const QDateTime &time)
{
    // Formats the time in whatever zone it comes in, so the caller decides; written() converts to
    // local time first.
    return u"kavri-diagnostics-"_s + time.toString(u"yyyyMMdd-HHmmss"_s);
}

// Why `path` cannot take the archive, or nothing when it may.
QString unwritableReason(OperatingSystem os, const QString &path)
{
    // Catches what can be told before the readings start. An existing file passes, as it will be
    // replaced. Write permission is not tested here, so that failure shows up only in written().
    if (path.isEmpty())
        return u"Choose a file to save the diagnostics to."_s;
    const QFileInfo target(path);
    if (target.isDir())
        return u"Couldn’t save diagnostics: %1 is a folder."_s.arg(displayPath(os, path));
    if (!target.absoluteDir().exists())
        return u"Couldn’t save diagnostics: the folder %1 doesn’t exist."_s.arg(displayPath(os, target.absolutePath()));
    return {};
}

// Packs the sections into one folder named for the time and replaces `path` with the archive.
DiagnosticsOutcome written(OperatingSystem os, const QString &path, const QDateTime &savedAt,
                           QList<files::ArchiveMember> sections)
{
    // The prefix makes the archive unpack into a single folder. The sections were taken by value,
    // so their names can be changed in place.
    const QString folder = diagnosticsName(savedAt.toLocalTime()) + u'/';
    for (files::ArchiveMember &section : sections)
        section.name.prepend(folder);
    const QString shown = displayPath(os, path);
    try {
        // Mode 0600 lets the owner alone read the archive. A false result and an exception both
        // lead to the failure message at the end.
        if (files::replaceFileAtomically(path, files::tarGzArchive(sections, savedAt), 0600))
            return {true, u"Diagnostics saved to %1."_s.arg(shown)};
    } catch (const std::exception &) {
        // The compressor failed (out of memory): nothing was written.
    }
    return {false, u"Couldn’t save diagnostics to %1."_s.arg(shown)};
}

} // namespace

QStringList systemProgramFolders()
{
    // The sbin folders are listed because ip and nft are often installed there. The order matters:
    // the first folder that holds the program wins.
    return {u"/usr/sbin"_s, u"/usr/bin"_s, u"/sbin"_s, u"/bin"_s};
}

QString diagnosticsFileName(const QDateTime &time)
{
    // The folder inside is named for the moment of saving, so the two names can differ when this
    // one was made earlier.
    return diagnosticsName(time) + u".tar.gz"_s;
}

QString redactedEmail(const QString &address)
{
    // Cuts at the last @, so "user@host" becomes "u…@host" and "a@b@host" becomes "a…@host".
    // Without an @, or with nothing before it, only "…" is left.
    const qsizetype at = address.lastIndexOf(u'@');
    if (address.isEmpty())
        return {};
    if (at <= 0)
        return u"…"_s;
    return address.first(1) + u"…"_s + address.sliced(at);
}

// The caller passes one `now`, so protection, verified exit and access issue are all judged at the
// same instant.
QJsonObject diagnosticsSnapshot(const VpnModelState &state, qint64 now)
{
    // With an account its own email is used, even when that is empty; state.email serves only
    // without one.
    const QString email = state.account ? state.account->value("email"_L1).toString() : state.email;
    const std::optional<VpnAccessIssue> issue = state.accessIssue(now);
    // QJsonObject sorts its keys, so the order of the entries here does not show in the file. For
    // accountUsage, no usage at all gives null, while usage without an "account" part gives {}.
    return QJsonObject{
        {u"phase"_s, enumName(state.phase)},
        {u"loading"_s, state.loading},
        {u"busy"_s, state.busy},
        {u"verifying"_s, state.verifying},
        {u"maintaining"_s, state.maintaining},
        {u"signedIn"_s, state.account.has_value()},
        {u"email"_s, redactedEmail(email)},
        {u"deviceId"_s, optionalValue(state.deviceId)},
        {u"location"_s,
         QJsonObject{{u"chosen"_s, state.targetRegion()},
                     {u"name"_s, state.regionName()},
                     {u"active"_s, optionalValue(state.activeRegion())},
                     {u"switchSupported"_s, state.switchSupported}}},
        {u"gateways"_s, gatewayList(state.gateways, gatewayDetails)},
        {u"connection"_s, picked(state.connection, {"status"_L1, "region"_L1, "expires"_L1})},
        {u"protected"_s, state.isProtected(now)},
        {u"verifiedExit"_s, optionalValue(state.verifiedExit(now))},
        {u"verifiedAt"_s, instant(state.verifiedAt)},
        {u"tunnelUp"_s, state.tunnelUp},
        {u"tunnelWanted"_s, state.tunnelWanted},
        {u"endingSession"_s, state.endingSession},
        {u"telemetryAvailable"_s, state.telemetryAvailable},
        {u"lastSampleAt"_s, instant(state.lastSampleAt)},
        {u"reconnectAttempts"_s, state.reconnectAttempts},
        {u"killSwitch"_s, optionalValue(state.killSwitch)},
        {u"splitProtection"_s, optionalValue(state.splitProtection)},
        {u"appRouting"_s, appRoutingStateName(state.appRouting)},
        {u"bypassNetworks"_s, QJsonArray::fromStringList(state.bypassNetworks)},
        {u"appBypass"_s,
         QJsonObject{{u"enabled"_s, state.appSplit.enabled()}, {u"apps"_s, state.appSplit.paths().size()}}},
        {u"allowance"_s, picked(state.deviceUsage(), {"status"_L1, "used"_L1, "allowance"_L1, "expires"_L1})},
        {u"accountUsage"_s,
         picked(state.usage ? std::optional(state.usage->value("account"_L1).toObject()) : std::nullopt,
                {"plan"_L1, "used"_L1, "allowance"_L1, "expires"_L1})},
        {u"usageStale"_s, state.usageStale()},
        {u"accessIssue"_s, issue ? QJsonValue(enumName(*issue)) : QJsonValue(QJsonValue::Null)},
        {u"message"_s, state.message},
    };
}

// The parameters are taken by value because the coroutine goes on after its caller's arguments may
// be gone.
QCoro::Task<DiagnosticsOutcome> saveDiagnostics(QPointer<VpnModel> model, QString path, DiagnosticsOptions options)
{
    if (const QString reason = unwritableReason(options.platform.os, path); !reason.isEmpty())
        co_return DiagnosticsOutcome{false, reason};
    if (!model)
        co_return DiagnosticsOutcome{false, u"Couldn’t save diagnostics: Kavri VPN is closing."_s};
    // The clock is the app's and outlives the model, which may go while the readings run.
    Clock &clock = model->clock();
    // Read once, so the about text, the folder's name and the archive all carry the same time.
    const QDateTime savedAt = clock.now();
    // The state is turned into text before the first wait. The model may be destroyed during the
    // readings, so nothing after the tunnel service's answers may use it.
    const QByteArray state =
        QJsonDocument(diagnosticsSnapshot(model->state(), model->nowMs())).toJson(QJsonDocument::Indented);
    // outcomeOf() hands back a failure as a value instead of letting it throw here, so a tunnel
    // service that cannot answer costs only its own section.
    Outcome<QList<TunnelStatusAnswer>> answers = co_await outcomeOf(model->tunnelStatusAnswers());
    const QByteArray tunnelService = answers.succeeded()
        ? tunnelServiceText(answers.take())
        : u"Not readable: %1\n"_s.arg(friendly(answers.failure())).toUtf8();
    // Named, not temporaries: GCC 12 may end a temporary of a coroutine's statement before its await is done.
    const QList<CommandLine> routeReadings = routeCommands();
    QString routes;
    // One command at a time keeps IPv4 before IPv6 in the text. Each run gets its own
    // commandTimeout, so the waits can add up.
    for (const CommandLine &command : routeReadings)
        routes += co_await commandReading(clock, options, command);
    const CommandLine rulesetReading = rulesetCommand();
    const QString ruleset = co_await commandReading(clock, options, rulesetReading);

    co_return written(options.platform.os, path, savedAt,
                      {
                          {u"about.txt"_s, aboutText(savedAt)},
                          {u"model-state.json"_s, state},
                          {u"tunnel-service.txt"_s, tunnelService},
                          {u"routes.txt"_s, routes.toUtf8()},
                          {u"ruleset.txt"_s, ruleset.toUtf8()},
                      });
}

} // namespace kavri
