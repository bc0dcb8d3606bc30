/*
 * Holds a real VpnModel on a virtual clock, with a tunnel whose commands throw. A test sets the
 * state through show() or state() and the model's listeners redraw; a flow that reaches the tunnel
 * by mistake fails loudly.
 */
#include "screen_model.h"

#include "model_harness.h"

#include <stdexcept>

namespace kavri::test {

namespace {

// A tunnel service that is never asked: no flow runs while a page is only shown.
class UnusedTunnel final : public TunnelRuntime
{
public:
    // The co_return makes this a coroutine, so the exception is kept in the task and thrown where
    // the task is awaited. The other commands work the same way.
    QCoro::Task<> configure(QString) override
    {
        unused();
        co_return;
    }
    QCoro::Task<> disconnect() override
    {
        unused();
        co_return;
    }
    QCoro::Task<> endSession() override
    {
        unused();
        co_return;
    }
    QCoro::Task<bool> killSwitchStatus() override
    {
        unused();
        co_return false;
    }
    QCoro::Task<bool> splitStatus() override
    {
        unused();
        co_return false;
    }
    QCoro::Task<AppRoutingState> appRoutingStatus() override
    {
        unused();
        co_return AppRoutingState::disabled;
    }
    QCoro::Task<bool> setKillSwitch(bool) override
    {
        unused();
        co_return false;
    }
    QCoro::Task<> verify(QString, QString) override
    {
        unused();
        co_return;
    }
    QCoro::Task<Ipv6Probe> probeIpv6() override
    {
        unused();
        co_return {};
    }
    QCoro::Task<DnsProbe> probeDns(QString) override
    {
        unused();
        co_return {};
    }
    QCoro::AsyncGenerator<TrafficSample> telemetry() override
    {
        unused();
        co_return;
    }
    // Must not throw, as it belongs to tearing down, not to a flow.
    void dispose() override {}

private:
    [[noreturn]] static void unused() { throw std::logic_error("the screen model runs no tunnel commands"); }
};

} // namespace

// The clock is declared before the model, so it exists first and outlives it.
ScreenModel::ScreenModel()
    : model(std::make_unique<VpnModel>(clock, std::make_unique<AccountClient>(), std::make_unique<UnusedTunnel>()))
{}

ScreenModel::~ScreenModel()
{
    model->dispose();
}

VpnModelState &ScreenModel::state()
{
    return VpnModelTestAccess::state(*model);
}

void ScreenModel::show(const ScreenState &fixture)
{
    // Direct writes notify nobody; the call below does.
    state() = fixture.state;
    model->notifyListeners();
}

} // namespace kavri::test
