#include "command.h"

#include <array>
#include <utility>

namespace kavri::tunneld {

namespace {

constexpr std::array<std::pair<Command, const char *>, 10> names{{
    {Command::Configure, "Configure"},
    {Command::Disconnect, "Disconnect"},
    {Command::EndSession, "EndSession"},
    {Command::KillSwitchStatus, "KillSwitchStatus"},
    {Command::SplitStatus, "SplitStatus"},
    {Command::AppRoutingStatus, "AppRoutingStatus"},
    {Command::EnableKillSwitch, "EnableKillSwitch"},
    {Command::DisableKillSwitch, "DisableKillSwitch"},
    {Command::Status, "Status"},
    {Command::StopTunnel, "StopTunnel"},
}};

} // namespace

std::optional<Command> commandFromName(const QString &name)
{
    for (const auto &[command, text] : names) {
        if (name == QLatin1String(text))
            return command;
    }
    return std::nullopt;
}

QString commandName(Command command)
{
    for (const auto &[each, text] : names) {
        if (each == command)
            return QString::fromLatin1(text);
    }
    return {};
}

bool isClientCommand(Command command)
{
    return command != Command::Status && command != Command::StopTunnel;
}

} // namespace kavri::tunneld
