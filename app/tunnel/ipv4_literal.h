#pragma once

#include <QString>
#include <QStringList>

namespace kavri {

// A strict dotted-decimal IPv4 address: four decimal parts of 0 to 255 without leading zeros,
// nothing else — no host name, no IPv6 form, no shortened form, no spaces.
bool isIPv4Literal(const QString &text);

} // namespace kavri
