#pragma once

#include "tunnel_profile.h"

namespace kavri::tunneld {

// The client's rules for bypass networks, held here too since the daemon cannot trust its peer:
// none may be a default route or take in the tunnel's own network or its DNS servers. Throws
// ProfileError.
void checkBypassNetworks(const TunnelProfile &profile);

} // namespace kavri::tunneld
