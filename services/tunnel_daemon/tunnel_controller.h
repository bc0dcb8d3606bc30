#pragma once

#include "app_router.h"
#include "bypass_rules.h"
#include "command.h"
#include "control_message.h"
#include "daemon_settings.h"
#include "daemon_state.h"
#include "firewall.h"
#include "resolver_config.h"
#include "sentence_error.h"
#include "wireguard_tunnel.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace kavri::tunneld {

class HelperRunner;

// Carries out the commands: owns the daemon's state, keeps the firewall and the tunnel in line
// with it, and saves it before anything changes so that a killed daemon comes back to it.
class TunnelController
{
public:
    TunnelController(const DaemonSettings &settings, HelperRunner &runner);

    // Puts the saved state back in force at start, the firewall first, and writes the rules the
    // next boot starts with. Throws TunnelError when the firewall cannot be put in force; returns a
    // sentence for the log for each of the boot rules and the tunnel that failed.
    QStringList restore();
    // Takes back every rule, route, interface and resolver change of the service, whatever state a
    // crash or a half-done change left, and saves a state with neither the kill switch nor a tunnel,
    // so that neither the next boot nor the next start blocks anything. Every step is tried; returns
    // the sentences of those that failed.
    QStringList restoreInternet();
    ControlAnswer handle(Command command, const QByteArray &input, uid_t peer);
    // Puts the firewall back when the kernel no longer holds what was applied, and logs it.
    // Throws TunnelError when the rules can be neither read nor put back.
    void keepFirewallInForce();

private:
    ControlAnswer carryOut(TunnelCommand command, const QByteArray &input, uid_t peer);
    ControlAnswer carryOut(DaemonCommand command, const QByteArray &input, uid_t peer);
    ControlAnswer configure(const QByteArray &input, uid_t peer);
    ControlAnswer stop(bool forgetProfile, bool byAdministrator);
    ControlAnswer setKillSwitch(bool on);
    ControlAnswer status();
    QString splitStatus();
    AppRoutingState appRoutingState();
    // Takes the tunnel down with its application routing and puts the resolver back; every step
    // is tried. Returns the resolver's failure, if any.
    std::optional<TunnelError> tearDownTunnel();
    // Brings the tunnel of the saved profile up, with its applications routed past it.
    void bringUp(const TunnelProfile &profile);
    bool routesApps(const DaemonState &state) const;
    // Saves `next`, then puts its firewall policy in force; on failure the old state stays.
    void commit(const DaemonState &next);
    FirewallPolicy policyFor(const DaemonState &state) const;

    const DaemonSettings &m_settings;
    StateStore m_store;
    Firewall m_firewall;
    WireGuardTunnel m_tunnel;
    AppRouter m_apps;
    ResolverConfig m_resolver;
    DaemonState m_state;
    QString m_tunnelId; // new for every tunnel brought up
};

} // namespace kavri::tunneld
