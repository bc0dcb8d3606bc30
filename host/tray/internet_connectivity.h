#pragma once

#include <QNetworkInformation>

#include <optional>

namespace kavri {

// Whether the platform reports a connection to the internet: true or false, none when it
// cannot tell (its reachability is unknown).
std::optional<bool> internetFromReachability(QNetworkInformation::Reachability reachability);

// The platform's connectivity report. Its backend is loaded on the first reading; with none to
// load there is no value, and the next reading tries again.
std::optional<bool> readPlatformInternet();

} // namespace kavri
