#pragma once

#include <QNetworkInformation>

#include <optional>

namespace kavri {

// Whether the platform reports a connection to the internet: true or false, none when it
// cannot tell (its reachability is unknown).
std::optional<bool> internetFromReachability(QNetworkInformation::Reachability reachability);

// The platform's connectivity report from the named backend of QNetworkInformation. The backend
// is loaded on the first reading; when it cannot be loaded there is no value, and the next
// reading tries again.
std::optional<bool> readPlatformInternet(const QString &backend);

} // namespace kavri
