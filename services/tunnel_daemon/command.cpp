#include "command.h"

namespace kavri::tunneld {

std::optional<Command> commandFromName(const QString &name)
{
    if (const std::optional<TunnelCommand> command = tunnelCommandFromName(name))
        return *command;
    if (name == u"Status")
        return DaemonCommand::Status;
    if (name == u"StopTunnel")
        return DaemonCommand::StopTunnel;
    return std::nullopt;
}

} // namespace kavri::tunneld
