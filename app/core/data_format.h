#pragma once

#include <QString>

#include <optional>

namespace kavri {

// An amount of data for people: "1023 B", "1.5 KiB", "100 KiB", up to "TiB".
QString bytes(double amount);
// A rate in bytes per second ("1.5 KiB/s"), or an em dash when there is none.
QString speed(std::optional<double> bytesPerSecond);

} // namespace kavri
