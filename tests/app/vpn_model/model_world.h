#pragma once

#include "account/account_client.h"
#include "account_service_fixture.h"
#include "temp_folder.h"
#include "tunnel/windows_tunnel_runtime.h"
#include "tunnel_world.h"
#include "virtual_clock.h"
#include "vpn_model/vpn_model.h"

#include <functional>
#include <memory>

namespace kavri::test {

// The model on the virtual clock among the real development services: the account service, the
// storage helper (with its own data folder), the simulated tunnel service with its telemetry,
// and the echo service with its simulated exit.
class ModelWorld
{
public:
    struct Setup
    {
        QStringList accountServiceArguments;
        QStringList echoArguments;
        QStringList interfaceAddresses{QStringLiteral("127.77.0.2")};
        AccountClient::Limits accountLimits;
    };

    ModelWorld() : ModelWorld(Setup()) {}
    explicit ModelWorld(Setup setup);
    ~ModelWorld();

    // A new model on the same storage, tunnel and service, as after a restart of the client.
    void makeModel();
    void start();
    // Runs the event loop while virtual time moves on in steps, until `condition` holds.
    void runUntil(const std::function<bool()> &condition, const char *what,
                  milliseconds virtualLimit = std::chrono::seconds(300));
    void pass(milliseconds duration);
    void waitIdle(const char *what)
    {
        runUntil([this] { return !model->busy(); }, what);
    }
    // From no session to signed in, by the code the service "mails".
    void signIn(const QString &email);
    void connect();
    // The simulated tunnel service run as an outside event would (`--simulate`), or a planted fault.
    void simulate(const QString &event) const;

    VirtualClock clock;
    Setup setup;
    AccountServiceFixture service;
    TunnelWorld tunnelWorld;
    EchoService echo;
    TempFolder dataHome;
    std::unique_ptr<VpnModel> model;

    PlatformContext platform() const;
};

} // namespace kavri::test
