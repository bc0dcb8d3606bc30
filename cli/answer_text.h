#pragma once

#include "command/command_protocol.h"

#include <QString>

namespace kavri {

// What `kavri VERB` prints for a successful answer, for people; --json prints the answer itself.
QString answerText(const QString &verb, const QJsonObject &result);

} // namespace kavri
