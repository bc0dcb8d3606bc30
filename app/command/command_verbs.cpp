/*
 * Holds the table of verbs for the `kavri` command and the checks based on it. findCommandVerb()
 * looks up a name, and argumentProblem() judges the arguments by the fields of the entry it is
 * given, so a new verb is known to both once it has an entry. Nothing here carries out a verb.
 */
#include "command/command_verbs.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace kavri {

// The table is a local static, built on the first call and kept until the program ends, so the
// span and pointers into it stay valid.
std::span<const CommandVerb> commandVerbs()
{
    using Id = CommandVerb::Id;
    // The array takes its size from the entries, so no count needs updating. Designated
    // initializers must follow the order in which CommandVerb declares its members.
    static const std::array verbs{
        CommandVerb{.id = Id::status,
                    .name = u"status"_s,
                    .summary = u"Show the phase, location, verified exit, kill switch, bypass and allowance."_s},
        CommandVerb{.id = Id::locations,
                    .name = u"locations"_s,
                    .summary = u"List the locations and whether each is available."_s},
        CommandVerb{.id = Id::connect,
                    .name = u"connect"_s,
                    .synopsis = u"[LOCATION]"_s,
                    .summary = u"Connect, to LOCATION when given, and wait until the connection is verified."_s,
                    .maxArguments = 1},
        CommandVerb{.id = Id::disconnect,
                    .name = u"disconnect"_s,
                    .summary = u"Disconnect and wait until the tunnel is down."_s},
        CommandVerb{.id = Id::switchLocation,
                    .name = u"switch"_s,
                    .synopsis = u"LOCATION"_s,
                    .summary = u"Switch the running connection to LOCATION."_s,
                    .minArguments = 1,
                    .maxArguments = 1},
        CommandVerb{.id = Id::killSwitch,
                    .name = u"kill-switch"_s,
                    .synopsis = u"on|off"_s,
                    .summary = u"Turn the persistent kill switch on or off."_s,
                    .minArguments = 1,
                    .maxArguments = 1,
                    .choices = {u"on"_s, u"off"_s}},
        CommandVerb{.id = Id::check,
                    .name = u"check"_s,
                    .summary = u"Check the verified connection for leaks: IPv4 exit, IPv6, DNS and the kill switch."_s},
        CommandVerb{.id = Id::diagnostics,
                    .name = u"diagnostics"_s,
                    .synopsis = u"[FILE]"_s,
                    .summary =
                        u"Save a diagnostics archive for a problem report to FILE, or into the current folder."_s,
                    .maxArguments = 1,
                    .takesPath = true},
        CommandVerb{.id = Id::show, .name = u"show"_s, .summary = u"Show the Kavri VPN window."_s},
    };
    return verbs;
}

// The name must match exactly, including case; null means that there is no such verb.
const CommandVerb *findCommandVerb(const QString &name)
{
    const std::span<const CommandVerb> verbs = commandVerbs();
    const auto found =
        std::find_if(verbs.begin(), verbs.end(), [&name](const CommandVerb &verb) { return verb.name == name; });
    return found == verbs.end() ? nullptr : &*found;
}

std::optional<QString> argumentProblem(const CommandVerb &verb, const QStringList &arguments)
{
    // The count is checked first: "switch" needs exactly one argument, so none or two give "Usage:
    // kavri switch LOCATION".
    if (arguments.size() < verb.minArguments || arguments.size() > verb.maxArguments) {
        if (verb.synopsis.isEmpty())
            return u"“%1” takes no arguments."_s.arg(verb.name);
        return u"Usage: kavri %1 %2"_s.arg(verb.name, verb.synopsis);
    }
    // Only the first argument is compared with the choices, and case matters: "kill-switch ON"
    // gives “kill-switch” takes on or off, not “ON”. The isEmpty() test must precede first(),
    // which needs a list with an entry.
    if (!verb.choices.isEmpty() && !arguments.isEmpty() && !verb.choices.contains(arguments.first()))
        return u"“%1” takes %2, not “%3”."_s.arg(verb.name, verb.choices.join(u" or "_s), arguments.first());
    // An empty text counts as an argument, so `connect ""` passes the count check and is caught
    // only here.
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            return u"“%1” takes no empty argument."_s.arg(verb.name);
    }
    return std::nullopt;
}

} // namespace kavri
