#pragma once

#include "firewall_ruleset.h"

#include <QByteArray>

#include <optional>

namespace kavri::tunneld {

class HelperRunner;

// Puts a policy in force with one nftables transaction, and tells whether the kernel still holds
// it: another program may flush or edit the rules at any time.
class Firewall
{
public:
    explicit Firewall(HelperRunner &runner) : m_runner(runner) {}

    // Throws TunnelError when nftables refused; the rules in force are then unchanged.
    void apply(const FirewallPolicy &policy);
    // Whether the kernel holds exactly the tables last applied (none, when nothing is enforced).
    // Throws TunnelError when the rules cannot be read.
    bool inForce();

private:
    // The daemon's tables as the kernel holds them, without handles and counts; none when they
    // cannot be read.
    std::optional<QByteArray> readBack();

    HelperRunner &m_runner;
    std::optional<QByteArray> m_applied;
};

} // namespace kavri::tunneld
