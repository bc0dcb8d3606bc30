/*
 * Turns the program's arguments into either a request for the client or a text to print before
 * ending. Options are read up to the first word without a dash, that word is looked up in the verb
 * table, and what follows is checked against the verb's entry. The first problem found ends the
 * reading. The help text lists the same table, so a verb added there appears in both.
 */
#include "kavri_command_line.h"

#include "command/command_verbs.h"
#include "core/version.h"

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString tryHelp = u"Try “kavri --help”.\n"_s;

// Code 2 lets a script tell a wrong command line from a verb that failed, which gives 1.
CliReply usageError(const QString &problem)
{
    return {problem + u"\n"_s + tryHelp, 2};
}

} // namespace

QString cliHelpText()
{
    QString text = u"Usage: kavri [--json] VERB [ARGUMENTS]\n\n"
                   u"Drives the running Kavri VPN client; starts it in the background (“KavriVPN --background”)\n"
                   u"when none runs. Each verb waits for its outcome and exits with 0 when it succeeded, 1 when it\n"
                   u"did not (the client’s message says why) and 2 for a wrong command line.\n\n"
                   u"Options:\n"
                   u"  --json      Print the answer as one JSON object: {\"ok\": true, \"result\": {...}} or\n"
                   u"              {\"ok\": false, \"message\": \"...\"}.\n"
                   u"  --help      Show this help and exit.\n"
                   u"  --version   Show the version and exit.\n\n"
                   u"Verbs:\n"_s;
    for (const CommandVerb &verb : commandVerbs()) {
        const QString call = verb.synopsis.isEmpty() ? verb.name : verb.name + u' ' + verb.synopsis;
        // Pads the call to 24 columns with no separator after it, so only shorter calls keep a gap
        // before the summary.
        text += u"  %1%2\n"_s.arg(call, -24).arg(verb.summary);
    }
    return text;
}

std::variant<CliRequest, CliReply> readCommandLine(const QStringList &arguments, const QDir &workingFolder)
{
    CliRequest run;
    qsizetype next = 0;
    // Options come before the verb; what follows the verb is its arguments, whatever they look like.
    for (; next < arguments.size() && arguments.at(next).startsWith(u'-'); ++next) {
        const QString &option = arguments.at(next);
        // Acts as soon as it is met: "--help --bogus" shows the help, while "--bogus --help" is an
        // error.
        if (option == u"--help")
            return CliReply{cliHelpText(), 0};
        if (option == u"--version")
            return CliReply{u"kavri %1\n"_s.arg(QLatin1StringView(appVersion)), 0};
        if (option == u"--json")
            run.json = true;
        else
            return usageError(u"Unknown option “%1”."_s.arg(option));
    }
    if (next == arguments.size())
        return usageError(u"Name a verb."_s);
    const QString name = arguments.at(next);
    const CommandVerb *verb = findCommandVerb(name);
    if (!verb)
        return usageError(u"Unknown verb “%1”."_s.arg(name));
    QStringList verbArguments = arguments.mid(next + 1);
    if (const std::optional<QString> problem = argumentProblem(*verb, verbArguments))
        return usageError(*problem);
    // The client is another process with its own working folder, so a relative path would mean
    // something else there. From /a/b, "../c" becomes /a/c, and no argument means the working
    // folder itself.
    if (verb->takesPath)
        verbArguments = {QDir::cleanPath(workingFolder.absoluteFilePath(verbArguments.value(0, u"."_s)))};
    run.request = CommandRequest{name, verbArguments};
    return run;
}

} // namespace kavri
