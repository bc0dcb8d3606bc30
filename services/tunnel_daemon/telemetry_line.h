#pragma once

#include "control_message.h"

#include <QByteArray>

namespace kavri::tunneld {

// One line of telemetry from the daemon's "Status" answer: the daemon's reading with the time
// added, or "not available" when the daemon could not be asked or answered nonsense.
QByteArray telemetryLine(const ControlAnswer &status, qint64 nowMs);

} // namespace kavri::tunneld
