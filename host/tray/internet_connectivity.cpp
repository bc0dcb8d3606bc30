#include "internet_connectivity.h"

namespace kavri {

std::optional<bool> internetFromReachability(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown:
        return std::nullopt;
    case QNetworkInformation::Reachability::Online:
        return true;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        break;
    }
    return false;
}

std::optional<bool> readPlatformInternet(const QString &backend)
{
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByName(backend))
        return std::nullopt;
    return internetFromReachability(QNetworkInformation::instance()->reachability());
}

} // namespace kavri
