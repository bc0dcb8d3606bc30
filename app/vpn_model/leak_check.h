#pragma once

#include "core/async/outcome.h"
#include "tunnel/tunnel_runtime.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>

namespace kavri {

// One line of the leak check's result: what was checked, whether it passed, and what was seen.
struct LeakRow
{
    QString name;
    bool passed = false;
    QString seen;
    bool operator==(const LeakRow &) const = default;
};

enum class LeakProbe { ipv4Exit, ipv6, dns, killSwitch };

// How each probe's outcome reads as a row.
LeakRow ipv4ExitRow(Outcome<void> verified, const QString &endpointAddress);
// Blocked, or out through the tunnel, passes; out from one of this device's addresses fails.
LeakRow ipv6Row(Outcome<Ipv6Probe> probe);
// Passes only when every resolver the test domain's name server saw is the gateway.
LeakRow dnsRow(Outcome<DnsProbe> probe, const QString &gatewayAddress);
LeakRow killSwitchRow(Outcome<bool> status);

// The probes of a leak check, in the order they run.
inline constexpr std::array leakProbes{LeakProbe::ipv4Exit, LeakProbe::ipv6, LeakProbe::dns, LeakProbe::killSwitch};

// One probe of a verified tunnel, run on the tunnel service's runtime, as its row. The task holds
// the runtime, so it may outlive whoever asked.
QCoro::Task<LeakRow> leakRow(std::shared_ptr<TunnelRuntime> tunnel, LeakProbe probe, QString endpointAddress,
                             QString tunnelAddress);

} // namespace kavri
