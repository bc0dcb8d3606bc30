#include "bypass_rules.h"

#include <algorithm>

namespace kavri::tunneld {

namespace {

bool overlaps(const Ipv4Network &one, const Ipv4Network &other)
{
    return one.contains(other.address) || other.contains(one.address);
}

} // namespace

void checkBypassNetworks(const TunnelProfile &profile)
{
    for (const Ipv4Network &network : profile.bypassNetworks) {
        if (network.prefix == 0)
            throw ProfileError(QStringLiteral("A bypass network cannot be the whole internet."));
        const bool reserved = overlaps(network, profile.address) ||
            std::any_of(profile.dns.begin(), profile.dns.end(),
                        [&network](quint32 server) { return network.contains(server); });
        if (reserved)
            throw ProfileError(QStringLiteral("Kavri VPN’s DNS servers and tunnel subnet cannot bypass the VPN."));
    }
}

} // namespace kavri::tunneld
