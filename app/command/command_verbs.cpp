#include "command/command_verbs.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace kavri {

std::span<const CommandVerb> commandVerbs()
{
    static const std::array verbs{
        CommandVerb{u"status"_s,
                    {},
                    u"Show the phase, location, verified exit, kill switch, bypass and allowance."_s,
                    0,
                    0,
                    {}},
        CommandVerb{u"locations"_s, {}, u"List the locations and whether each is available."_s, 0, 0, {}},
        CommandVerb{u"connect"_s,
                    u"[LOCATION]"_s,
                    u"Connect, to LOCATION when given, and wait until the connection is verified."_s,
                    0,
                    1,
                    {}},
        CommandVerb{u"disconnect"_s, {}, u"Disconnect and wait until the tunnel is down."_s, 0, 0, {}},
        CommandVerb{u"switch"_s, u"LOCATION"_s, u"Switch the running connection to LOCATION."_s, 1, 1, {}},
        CommandVerb{
            u"kill-switch"_s, u"on|off"_s, u"Turn the persistent kill switch on or off."_s, 1, 1, {u"on"_s, u"off"_s}},
        CommandVerb{u"check"_s,
                    {},
                    u"Check the verified connection for leaks: IPv4 exit, IPv6, DNS and the kill switch."_s,
                    0,
                    0,
                    {}},
        CommandVerb{u"diagnostics"_s,
                    u"[FILE]"_s,
                    u"Save a diagnostics archive for a problem report to FILE, or into the current folder."_s,
                    0,
                    1,
                    {},
                    true},
        CommandVerb{u"show"_s, {}, u"Show the Kavri VPN window."_s, 0, 0, {}},
    };
    return verbs;
}

const CommandVerb *findCommandVerb(const QString &name)
{
    const std::span<const CommandVerb> verbs = commandVerbs();
    const auto found =
        std::find_if(verbs.begin(), verbs.end(), [&name](const CommandVerb &verb) { return verb.name == name; });
    return found == verbs.end() ? nullptr : &*found;
}

std::optional<QString> argumentProblem(const CommandVerb &verb, const QStringList &arguments)
{
    if (arguments.size() < verb.minArguments || arguments.size() > verb.maxArguments) {
        if (verb.synopsis.isEmpty())
            return u"“%1” takes no arguments."_s.arg(verb.name);
        return u"Usage: kavri %1 %2"_s.arg(verb.name, verb.synopsis);
    }
    if (!verb.choices.isEmpty() && !arguments.isEmpty() && !verb.choices.contains(arguments.first()))
        return u"“%1” takes %2, not “%3”."_s.arg(verb.name, verb.choices.join(u" or "_s), arguments.first());
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            return u"“%1” takes no empty argument."_s.arg(verb.name);
    }
    return std::nullopt;
}

} // namespace kavri
