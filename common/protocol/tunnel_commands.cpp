#include "tunnel_commands.h"

#include <array>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

constexpr std::array<std::pair<TunnelCommand, QStringView>, 8> commandNames{{
    {TunnelCommand::Configure, u"Configure"},
    {TunnelCommand::Disconnect, u"Disconnect"},
    {TunnelCommand::EndSession, u"EndSession"},
    {TunnelCommand::KillSwitchStatus, u"KillSwitchStatus"},
    {TunnelCommand::SplitStatus, u"SplitStatus"},
    {TunnelCommand::AppRoutingStatus, u"AppRoutingStatus"},
    {TunnelCommand::EnableKillSwitch, u"EnableKillSwitch"},
    {TunnelCommand::DisableKillSwitch, u"DisableKillSwitch"},
}};

constexpr std::array<std::pair<AppRoutingState, QStringView>, 5> routingNames{{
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
    for (const auto &[member, name] : commandNames) {
        if (member == command)
            return name.toString();
    }
    throw std::invalid_argument("not a tunnel service command");
}

std::optional<TunnelCommand> tunnelCommandFromName(QStringView name)
{
    for (const auto &[member, memberName] : commandNames) {
        if (memberName == name)
            return member;
    }
    return std::nullopt;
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
    for (const auto &[member, name] : routingNames) {
        if (member == state)
            return name.toString();
    }
    throw std::invalid_argument("not an app routing state");
}

AppRoutingState appRoutingStateFromName(QStringView name)
{
    for (const auto &[member, memberName] : routingNames) {
        if (memberName == name)
            return member;
    }
    throw std::invalid_argument(u"\"%1\" is not an app routing state"_s.arg(name).toStdString());
}

} // namespace kavri
