#pragma once

#include "core/build_settings.h"
#include "core/clock.h"
#include "core/platform.h"
#include "tunnel/bound_https_get.h"
#include "tunnel/egress_check.h"
#include "tunnel/tunnel_command.h"
#include "tunnel/tunnel_runtime.h"

#include <chrono>
#include <memory>
#include <optional>

namespace kavri {

struct WindowsTunnelRuntimeOptions
{
    // A tunnel service command that has not exited by then is killed.
    milliseconds commandTimeout = std::chrono::seconds(55);
    // How much of a command's output is kept, and the longest telemetry line.
    qsizetype outputLimit = 1024 * 1024;
    // "host" or "host:port" of the IP echo service of the egress check.
    QString echoHost = settings::ipEchoHost();
    EgressLimits egressLimits;
    InterfaceAddresses interfaceAddresses = localInterfaceAddresses;
    LeakProbeOptions leakProbes;
};

// The tunnel service driven through one child process per command, the egress check, and the
// telemetry program as one long-lived child. Holds no tunnel state.
class WindowsTunnelRuntime final : public TunnelRuntime
{
public:
    using Options = WindowsTunnelRuntimeOptions;

    static constexpr milliseconds telemetryRestartDelay = std::chrono::seconds(3);

    // `clock` must outlive the runtime and everything it started.
    explicit WindowsTunnelRuntime(Clock &clock, PlatformContext platform = PlatformContext::current(),
                                  Options options = {});
    ~WindowsTunnelRuntime() override;
    WindowsTunnelRuntime(const WindowsTunnelRuntime &) = delete;
    WindowsTunnelRuntime &operator=(const WindowsTunnelRuntime &) = delete;

    QCoro::Task<> configure(QString profilePath) override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<> endSession() override;
    QCoro::Task<bool> killSwitchStatus() override;
    QCoro::Task<bool> splitStatus() override;
    QCoro::Task<AppRoutingState> appRoutingStatus() override;
    QCoro::Task<bool> setKillSwitch(bool on) override;
    QCoro::Task<> verify(QString endpointAddress, QString tunnelAddress) override;
    QCoro::Task<Ipv6Probe> probeIpv6() override;
    QCoro::Task<DnsProbe> probeDns(QString tunnelAddress) override;
    QCoro::AsyncGenerator<TrafficSample> telemetry() override;
    void dispose() override;

    bool disposed() const;
    // The telemetry child while one runs.
    std::optional<qint64> telemetryProcessId() const;

    struct TelemetryState;

private:
    QCoro::Task<QString> run(TunnelCommand command, std::optional<QString> profilePath = std::nullopt);

    Clock &m_clock;
    PlatformContext m_platform;
    Options m_options;
    std::shared_ptr<TelemetryState> m_telemetry;
};

} // namespace kavri
