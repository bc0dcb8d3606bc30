#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace kavri {

// One verb of `kavri`: its name, how its arguments are written in the help, what it does, and
// which arguments it takes. The one list both ends read: the program's help and its checks of
// the command line, and the running client's dispatch.
struct CommandVerb
{
    // What the code tells a verb by; its name is written once, in commandVerbs().
    enum class Id { status, locations, connect, disconnect, switchLocation, killSwitch, check, diagnostics, show };

    Id id;
    QString name;
    QString synopsis = {}; // "LOCATION", "[LOCATION]", "on|off"; empty when it takes none
    QString summary;
    qsizetype minArguments = 0;
    qsizetype maxArguments = 0;
    // The only values its one argument may take; empty for any text.
    QStringList choices = {};
    // Its one argument names a file or folder, read against kavri's own working folder (the
    // client runs elsewhere); absent, it is that folder.
    bool takesPath = false;
};

std::span<const CommandVerb> commandVerbs();
const CommandVerb *findCommandVerb(const QString &name);

// Why `arguments` do not fit `verb`, or none when they do.
std::optional<QString> argumentProblem(const CommandVerb &verb, const QStringList &arguments);

} // namespace kavri
