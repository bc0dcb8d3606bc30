#pragma once

#include "tunnel_state.h"

#include <QByteArray>

namespace kavri::world {

// Reads a WireGuard configuration as the storage helper writes it, with our own keys
// BypassNetworks and BypassApp. Throws std::runtime_error with one sentence for the user when the
// text is not such a configuration.
TunnelProfile parseWireGuardProfile(const QByteArray &text);

} // namespace kavri::world
