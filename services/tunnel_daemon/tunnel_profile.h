#pragma once

#include "protocol/tunnel_profile.h"

#include <QByteArray>

namespace kavri::tunneld {

// The part WireGuard itself reads (`wg setconf`): keys, peer, endpoint, allowed IPs and the mark
// that lets the tunnel's own packets past the routing rules and the kill switch.
QByteArray wireGuardConfig(const TunnelProfile &profile, quint32 firewallMark);

} // namespace kavri::tunneld
