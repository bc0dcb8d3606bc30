#pragma once

#include "control_message.h"

#include <QString>

#include <chrono>

namespace kavri::tunneld {

// The daemon's socket unless the environment names another (tests run a daemon of their own).
QString controlSocketPath();

// Sends one command with its input to the daemon and waits for its answer. Never throws: a
// daemon that cannot be reached or answers garbage gives exit code 1 and a sentence saying so.
ControlAnswer sendControlRequest(const QString &socketPath, const QString &command, const QByteArray &input,
                                 std::chrono::milliseconds timeout);

} // namespace kavri::tunneld
