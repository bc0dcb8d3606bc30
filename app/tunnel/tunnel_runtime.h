#pragma once

#include "protocol/tunnel_commands.h"
#include "tunnel/leak_probes.h"
#include "tunnel/traffic_sample.h"

#include <QString>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace kavri {

// The session model's handle to the tunnel service and its telemetry. Holds no tunnel state.
class TunnelRuntime
{
public:
    virtual ~TunnelRuntime() = default;

    virtual QCoro::Task<> configure(QString profilePath) = 0;
    virtual QCoro::Task<> disconnect() = 0;
    virtual QCoro::Task<> endSession() = 0;
    virtual QCoro::Task<bool> killSwitchStatus() = 0;
    virtual QCoro::Task<bool> splitStatus() = 0;
    virtual QCoro::Task<AppRoutingState> appRoutingStatus() = 0;
    // Returns the kill switch state the service reports afterwards, not the one asked for.
    virtual QCoro::Task<bool> setKillSwitch(bool on) = 0;
    // The egress check: completes when traffic bound to `tunnelAddress` leaves as `endpointAddress`.
    virtual QCoro::Task<> verify(QString endpointAddress, QString tunnelAddress) = 0;
    // The leak check's probes: an IPv6 request left to the system's routes, and a lookup of a
    // one-time name with who resolved it (asked through the tunnel bound to `tunnelAddress`).
    virtual QCoro::Task<Ipv6Probe> probeIpv6() = 0;
    virtual QCoro::Task<DnsProbe> probeDns(QString tunnelAddress) = 0;
    // The endless telemetry sequence, for one subscriber; ends when the subscriber stops
    // iterating (destroys the generator) or after dispose().
    virtual QCoro::AsyncGenerator<TrafficSample> telemetry() = 0;
    // Synchronous: ends the telemetry loop and kills its child. Commands still work afterwards.
    virtual void dispose() = 0;
};

} // namespace kavri
