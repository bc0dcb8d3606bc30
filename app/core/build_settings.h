#pragma once

#include <QString>

#include <optional>

namespace kavri::settings {

// Fixed when the client is built; nothing at run time changes them.
QString accountServiceOrigin();
QString ipEchoHost();

// The development certificate authority that a development build trusts besides the system's
// store; none in a release build.
std::optional<QString> developmentCaFile();

} // namespace kavri::settings
