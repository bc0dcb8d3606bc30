#pragma once

#include <QString>
#include <QStringList>

#include <variant>

namespace kavri {

// What the KavriVPN command line asks for: `KavriVPN [--background] [--help] [--version]`.
struct HostStart
{
    bool background = false;
};
// Print `text` on standard output and end with `exitCode` (help and version: 0; a wrong
// command line: 2, the text then goes to standard error).
struct HostReply
{
    QString text;
    int exitCode = 0;
};

std::variant<HostStart, HostReply> readHostOptions(const QStringList &arguments);

} // namespace kavri
