#pragma once

#include "command/command_protocol.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <variant>

namespace kavri {

// `kavri [--json] VERB [ARGS]`: a request for the running client, and how to print its answer.
struct CliRequest
{
    CommandRequest request;
    bool json = false;
};
// Print `text` and end with `exitCode`: 0 for --help and --version on standard output, 2 for a
// wrong command line on standard error.
struct CliReply
{
    QString text;
    int exitCode = 0;
};

// `arguments` without the program's own path; a verb's path argument is made absolute against
// `workingFolder`.
std::variant<CliRequest, CliReply> readCommandLine(const QStringList &arguments,
                                                   const QDir &workingFolder = QDir::current());

// Every option and verb, for --help.
QString cliHelpText();

} // namespace kavri
