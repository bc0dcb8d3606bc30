#pragma once

#include "protocol/tunnel_commands.h"

#include <QString>

#include <optional>
#include <variant>

namespace kavri::tunneld {

// Commands spoken only by the daemon's own programs (telemetry and the administrator's stop);
// the front end never forwards them.
enum class DaemonCommand {
    Status,
    StopTunnel,
};

// Everything the daemon answers: the client's command table or one of its own.
using Command = std::variant<TunnelCommand, DaemonCommand>;

// Exact, case-sensitive lookup of a command's name.
std::optional<Command> commandFromName(const QString &name);

} // namespace kavri::tunneld
