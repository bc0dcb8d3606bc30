/*
 * Looks for an existing instance before loading, because Qt holds a single QNetworkInformation per
 * process and all callers share it.
 */
#include "core/network_information.h"

#include <QNetworkInformation>

namespace kavri {

QNetworkInformation *networkInformation(const QString &backend)
{
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByName(backend))
        return nullptr;
    return QNetworkInformation::instance();
}

} // namespace kavri
