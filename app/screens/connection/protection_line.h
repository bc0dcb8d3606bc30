#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QString>

namespace kavri {

// The one line of the "Connection safety" card: which firewall rule the tunnel service enforces.
QString protectionLine(const VpnModelState &state);

} // namespace kavri
