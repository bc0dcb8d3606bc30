#pragma once

#include "core/clock.h"
#include "core/platform.h"
#include "protocol/tunnel_profile.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kavri {

struct TunnelCommandOptions
{
    // The child is killed when it has not exited by then.
    milliseconds timeout = std::chrono::seconds(55);
    // Of standard output and of standard error only the last this many bytes are kept; the
    // rest is read and dropped.
    qsizetype outputLimit = 1024 * 1024;
};

// Runs one command of the tunnel service as a child process and returns its trimmed standard
// output (past the output bound, its last line). Failures: std::invalid_argument for a command not in the table and for
// "Configure" without a profile; FormatError with a sentence for the user for a missing service, an oversized profile,
// a time-out or a non-zero exit; kavri::Error for what the system refused (reading the profile, starting the child).
// `clock` must outlive the command.
QCoro::Task<QString> controlTunnel(Clock &clock, PlatformContext platform, QString command,
                                   std::optional<QString> profilePath = std::nullopt,
                                   TunnelCommandOptions options = {});

} // namespace kavri
