#pragma once

#include "command/command_protocol.h"

#include <QString>

namespace kavri {

// What `kavri VERB` prints for a successful answer, for people; --json prints the answer itself.
QString answerText(const QString &verb, const QJsonObject &result);

// 0 when the verb was carried out and what it checked passed, else 1: a leak check that ran but
// found a leak fails a script as a refusal does.
int exitCodeOf(const CommandAnswer &answer);

} // namespace kavri
