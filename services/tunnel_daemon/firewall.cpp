#include "firewall.h"

#include "helper_runner.h"
#include "sentence_error.h"

namespace kavri::tunneld {

void Firewall::apply(const FirewallPolicy &policy)
{
    if (!m_runner.run(helper::nft, {QStringLiteral("-f"), QStringLiteral("-")}, firewallRuleset(policy)).succeeded)
        throw TunnelError(QStringLiteral("The firewall rules could not be applied."));
}

} // namespace kavri::tunneld
