// The production model, kept apart so the model's tests need no real runtime.
#include "vpn_model/vpn_model.h"

#include "account/account_client.h"
#include "tunnel/windows_tunnel_runtime.h"

namespace kavri {

std::unique_ptr<VpnModel> VpnModel::create(Clock &clock, QObject *parent)
{
    PlatformContext platform = PlatformContext::current();
    WindowsTunnelRuntime::Options options;
    options.echoHost = settings::ipEchoHost(platform.environment);
    return std::make_unique<VpnModel>(clock, std::make_unique<AccountClient>(),
                                      std::make_unique<WindowsTunnelRuntime>(clock, std::move(platform), options),
                                      parent);
}

} // namespace kavri
