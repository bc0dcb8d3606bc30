/*
 * Turns the command line into either a start request or a finished reply; it neither prints nor
 * exits. The checks run in order and the first that applies decides: parse error, stray argument,
 * help, version, then a start. The parser and the help text's option list share one set of
 * options.
 */
#include "host_options.h"

#include "core/version.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QCommandLineOption backgroundOption(u"background"_s,
                                          u"Start in the notification area only, without opening the window."_s);
const QCommandLineOption helpOption(u"help"_s, u"Show this help and exit."_s);
const QCommandLineOption versionOption(u"version"_s, u"Show the version and exit."_s);

// Written here rather than by the parser, which needs the application object and so a display.
QString helpText(const QList<QCommandLineOption> &options)
{
    QString text = u"Usage: KavriVPN [--background] [--help] [--version]\n\n"
                   u"Kavri VPN, the desktop VPN client. A second start shows the running copy’s window;\n"
                   u"“kavri” drives it from a terminal.\n\nOptions:\n"_s;
    // The width of -12 pads names on the right, so “help” gets eight spaces and the descriptions
    // line up.
    for (const QCommandLineOption &option : options)
        text += u"  --%1%2\n"_s.arg(option.names().first(), -12).arg(option.description());
    return text;
}

} // namespace

std::variant<HostStart, HostReply> readHostOptions(const QStringList &arguments)
{
    const QList<QCommandLineOption> options{backgroundOption, helpOption, versionOption};
    QCommandLineParser parser;
    parser.addOptions(options);
    const QString tryHelp = u"Try “KavriVPN --help”.\n"_s;
    // parse() reports a failure where process() would end the program. It skips the first argument
    // as the program name.
    if (!parser.parse(arguments))
        return HostReply{parser.errorText() + u"\n"_s + tryHelp, 2};
    if (!parser.positionalArguments().isEmpty())
        return HostReply{u"Unexpected argument “%1”.\n"_s.arg(parser.positionalArguments().first()) + tryHelp, 2};
    // Help wins when both it and version are given, but a bad command line has already returned 2.
    if (parser.isSet(helpOption))
        return HostReply{helpText(options), 0};
    if (parser.isSet(versionOption))
        return HostReply{u"KavriVPN %1\n"_s.arg(QLatin1StringView(appVersion)), 0};
    return HostStart{parser.isSet(backgroundOption)};
}

} // namespace kavri
