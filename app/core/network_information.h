#pragma once

#include <QString>

class QNetworkInformation;

namespace kavri {

// The process's QNetworkInformation: the one loaded already, whatever its backend, else the named
// backend loaded now; none when it cannot be loaded (a later call tries again).
QNetworkInformation *networkInformation(const QString &backend);

} // namespace kavri
