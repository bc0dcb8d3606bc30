#pragma once

#include <QString>

#include <optional>

namespace kavri::tunneld {

// Everything the daemon answers. The first eight are the client's command table; the rest are
// spoken only by the daemon's own programs (telemetry and the administrator's stop).
enum class Command {
    Configure,
    Disconnect,
    EndSession,
    KillSwitchStatus,
    SplitStatus,
    AppRoutingStatus,
    EnableKillSwitch,
    DisableKillSwitch,
    Status,
    StopTunnel,
};

// Exact, case-sensitive lookup of a command's name.
std::optional<Command> commandFromName(const QString &name);
QString commandName(Command command);
// True for the commands of the client's table, the only ones the front end forwards.
bool isClientCommand(Command command);

} // namespace kavri::tunneld
