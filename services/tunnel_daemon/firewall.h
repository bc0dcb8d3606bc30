#pragma once

#include "firewall_ruleset.h"

namespace kavri::tunneld {

class HelperRunner;

// Puts a policy in force with one nftables transaction.
class Firewall
{
public:
    explicit Firewall(HelperRunner &runner) : m_runner(runner) {}

    // Throws TunnelError when nftables refused; the rules in force are then unchanged.
    void apply(const FirewallPolicy &policy);

private:
    HelperRunner &m_runner;
};

} // namespace kavri::tunneld
