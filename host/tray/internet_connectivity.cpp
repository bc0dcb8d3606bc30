/*
 * Reduces Qt's reachability levels to yes, no or no answer, for the backend the caller names.
 */
#include "internet_connectivity.h"

#include "core/network_information.h"

namespace kavri {

std::optional<bool> internetFromReachability(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown:
        return std::nullopt;
    case QNetworkInformation::Reachability::Online:
        return true;
    // A link that reaches only the local network or site counts as offline.
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        break;
    }
    return false;
}

std::optional<bool> readPlatformInternet(const QString &backend)
{
    const QNetworkInformation *network = networkInformation(backend);
    // A backend that is not available gives the same empty result as an unknown reachability.
    if (!network)
        return std::nullopt;
    return internetFromReachability(network->reachability());
}

} // namespace kavri
