#pragma once

#include "control_message.h"

#include <QByteArray>
#include <QJsonObject>

namespace kavri::tunneld {

// What the daemon's "Status" answer says of the tunnel, or "not available" when the daemon could
// not be asked or answered nonsense.
QJsonObject telemetryReading(const ControlAnswer &status);
// One line of telemetry: the reading with the time added.
QByteArray telemetryLine(QJsonObject reading, qint64 nowMs);

} // namespace kavri::tunneld
