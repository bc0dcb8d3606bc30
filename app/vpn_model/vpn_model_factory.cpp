// The production model, kept apart so the model's tests need no real runtime.
#include "vpn_model/vpn_model.h"

#include "account/account_client.h"
#include "core/system_events.h"
#include "tunnel/windows_tunnel_runtime.h"

namespace kavri {

// Reads the current platform context once and hands it on, so both ways of creating a model share
// the wiring in the overload below.
std::unique_ptr<VpnModel> VpnModel::create(Clock &clock, QObject *parent)
{
    return create(clock, PlatformContext::current(), parent);
}

std::unique_ptr<VpnModel> VpnModel::create(Clock &clock, const PlatformContext &platform, QObject *parent)
{
    WindowsTunnelRuntime::Options options;
    options.echoHost = settings::ipEchoHost(platform.environment);
    options.leakProbes.echoHost6 = settings::ipEchoHost6(platform.environment);
    options.leakProbes.resolver = settings::leakTestResolver(platform.environment);
    auto model = std::make_unique<VpnModel>(clock, std::make_unique<AccountClient>(platform),
                                            std::make_unique<WindowsTunnelRuntime>(clock, platform, options), parent);
    // The context is captured by value because the function stays in the model and may run after
    // the caller's reference has ended. Nothing is created here yet.
    model->m_makeSystemEvents = [platform] { return platformSystemEvents(platform); };
    return model;
}

} // namespace kavri
