/*
 * Turns commands and routing states into their words and back by searching two constant tables
 * with one pair of templates. Both directions read the same table, so a word that is written reads
 * back as the same member. A member without a row throws, while an unknown name gives an empty
 * optional, which only the routing state reader turns into an exception. The kill switch and split
 * answers compare against one word and use no table.
 */
#include "tunnel_commands.h"

#include <array>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

template<typename Member, std::size_t size>
using NameTable = std::array<std::pair<Member, QStringView>, size>;

template<typename Member, std::size_t size>
QString nameIn(const NameTable<Member, size> &table, Member member)
{
    for (const auto &[each, name] : table) {
        if (each == member)
            return name.toString();
    }
    // Reached when an enum member was added without its row, or when the value is no member at
    // all.
    throw std::invalid_argument("not a member of the table");
}

template<typename Member, std::size_t size>
std::optional<Member> memberIn(const NameTable<Member, size> &table, QStringView name)
{
    for (const auto &[member, memberName] : table) {
        if (memberName == name)
            return member;
    }
    return std::nullopt;
}

// The 8 must match the rows: a spare slot would be filled with the first member and an empty name,
// so empty text would read as Configure.
constexpr NameTable<TunnelCommand, 8> commandNames{{
    {TunnelCommand::Configure, u"Configure"},
    {TunnelCommand::Disconnect, u"Disconnect"},
    {TunnelCommand::EndSession, u"EndSession"},
    {TunnelCommand::KillSwitchStatus, u"KillSwitchStatus"},
    {TunnelCommand::SplitStatus, u"SplitStatus"},
    {TunnelCommand::AppRoutingStatus, u"AppRoutingStatus"},
    {TunnelCommand::EnableKillSwitch, u"EnableKillSwitch"},
    {TunnelCommand::DisableKillSwitch, u"DisableKillSwitch"},
}};

constexpr NameTable<AppRoutingState, 5> routingNames{{
    {AppRoutingState::disabled, u"disabled"},
    {AppRoutingState::unavailable, u"unavailable"},
    {AppRoutingState::ready, u"ready"},
    {AppRoutingState::active, u"active"},
    {AppRoutingState::paused, u"paused"},
}};

constexpr QStringView on = u"on";
constexpr QStringView split = u"split";

} // namespace

QString tunnelCommandName(TunnelCommand command)
{
    return nameIn(commandNames, command);
}

std::optional<TunnelCommand> tunnelCommandFromName(QStringView name)
{
    return memberIn(commandNames, name);
}

QStringList tunnelCommandNames()
{
    QStringList names;
    for (const auto &entry : commandNames)
        names.append(entry.second.toString());
    return names;
}

QString killSwitchAnswer(bool isOn)
{
    return isOn ? on.toString() : u"off"_s;
}

bool killSwitchAnswerIsOn(QStringView answer)
{
    // Trimming lets a line end through; "ON" or "on off" still reads as off.
    return answer.trimmed() == on;
}

QString splitAnswer(bool isSplit)
{
    return isSplit ? split.toString() : u"full"_s;
}

bool splitAnswerIsSplit(QStringView answer)
{
    return answer.trimmed() == split;
}

QString appRoutingStateName(AppRoutingState state)
{
    return nameIn(routingNames, state);
}

AppRoutingState appRoutingStateFromName(QStringView name)
{
    // Nothing is trimmed here, unlike the two answers above: "ready" followed by a line end
    // throws.
    if (const std::optional<AppRoutingState> state = memberIn(routingNames, name))
        return *state;
    throw std::invalid_argument(u"\"%1\" is not an app routing state"_s.arg(name).toStdString());
}

} // namespace kavri
