// kavri: the command line of Kavri VPN. It talks to the running client over its local socket.
#include "answer_text.h"
#include "client_link.h"
#include "command/runtime_socket.h"
#include "kavri_command_line.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kavri;

namespace {

// Writes in the local encoding. fputs adds no newline, so the text has to bring its own.
void print(const QString &text, FILE *stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must exist before its arguments are read; mid(1) below then drops the program's own path.
    QCoreApplication application(argc, argv);
    const std::variant<CliRequest, CliReply> read = readCommandLine(application.arguments().mid(1));
    if (const auto *reply = std::get_if<CliReply>(&read)) {
        print(reply->text, reply->exitCode == 0 ? stdout : stderr);
        return reply->exitCode;
    }
    const CliRequest &run = std::get<CliRequest>(read);

    const PlatformContext platform = PlatformContext::current();
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    CommandAnswer answer;
    // Kept as a failed answer instead of ending here, so that --json still prints an object and
    // the exit code is worked out in one place.
    if (const std::optional<QString> problem = runtimeFolderProblem(runtimeFolder)) {
        answer = CommandAnswer::failure(*problem);
    } else {
        // The time limits keep their defaults: 20 seconds for a start and 10 minutes for an
        // answer.
        const ClientLink link{instanceServerName(platform, QString::number(ownUserId()), runtimeFolder),
                              hostProgram(platform)};
        answer = exchange(link, run.request);
    }

    if (run.json)
        print(QString::fromUtf8(QJsonDocument(answer.toJson()).toJson(QJsonDocument::Compact)) + u"\n"_s, stdout);
    else if (!answer.ok)
        print(u"kavri: "_s + answer.message + u"\n"_s, stderr);
    else
        print(answerText(run.request.verb, answer.result), stdout);
    // The same rule applies with and without --json, so the output format does not change what a
    // script sees.
    return exitCodeOf(answer);
}
