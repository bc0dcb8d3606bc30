#pragma once

#include "account/account_client.h"
#include "tunnel/tunnel_runtime.h"
#include "virtual_clock.h"
#include "vpn_model/vpn_model.h"
#include "vpn_model_test_access.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace kavri {
namespace test {

// Records every request and storage action; answers each action with what the test scripted,
// and fails the ones scripted to fail. Given a service origin, requests go to that service.
class RecordingAccountClient : public AccountClient
{
public:
    explicit RecordingAccountClient(std::optional<QString> serviceOrigin = std::nullopt);

    struct Call
    {
        QString what; // a request's method and path, or a storage action's name
        QString input;
    };

    QList<Call> calls;
    QMap<QString, QJsonObject> answers;
    QStringList failing;

    QCoro::Task<QJsonObject> request(QString path, std::optional<QJsonObject> body,
                                     std::optional<QString> method) override;
    QCoro::Task<QJsonObject> store(QString action, QString input) override;
    bool called(const QString &what) const;

private:
    bool m_forward;
};

// A tunnel service that reports whatever the test set and never sends telemetry.
class StillTunnel : public TunnelRuntime
{
public:
    QCoro::Task<> configure(QString) override { co_return; }
    QCoro::Task<> disconnect() override { co_return; }
    QCoro::Task<> endSession() override { co_return; }
    QCoro::Task<bool> killSwitchStatus() override { co_return false; }
    QCoro::Task<bool> splitStatus() override { co_return false; }
    QCoro::Task<AppRoutingState> appRoutingStatus() override { co_return AppRoutingState::ready; }
    QCoro::Task<bool> setKillSwitch(bool on) override { co_return on; }
    QCoro::Task<> verify(QString, QString) override { co_return; }
    // IPv6 blocked; the name server saw nobody.
    QCoro::Task<Ipv6Probe> probeIpv6() override { co_return {}; }
    QCoro::Task<DnsProbe> probeDns(QString) override { co_return {}; }
    QCoro::AsyncGenerator<TrafficSample> telemetry() override { co_return; }
    void dispose() override {}
};

// A model over the fakes above, disconnected with the kill switch off and the routing driver
// ready, so both bypass selections can be edited. `account` is set to its storage client.
std::unique_ptr<VpnModel> makeScreenModel(Clock &clock, RecordingAccountClient *&account,
                                          std::optional<QString> serviceOrigin = std::nullopt);

// A screen model on a virtual clock.
class ScreenModelFixture
{
public:
    ScreenModelFixture();

    VpnModel &model() { return *m_model; }
    VpnModelState &state() { return VpnModelTestAccess::state(*m_model); }
    RecordingAccountClient &account() { return *m_account; }
    VirtualClock &clock() { return m_clock; }
    // Applies a change made through state() to every listener.
    void notify() { m_model->notifyListeners(); }

private:
    VirtualClock m_clock;
    RecordingAccountClient *m_account = nullptr;
    std::unique_ptr<VpnModel> m_model;
};

} // namespace test
} // namespace kavri
