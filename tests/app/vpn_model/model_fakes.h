#pragma once

#include "account/account_client.h"
#include "core/async/wakeup.h"
#include "tunnel/tunnel_runtime.h"
#include "virtual_clock.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace kavri::test {

struct RequestCall
{
    QString method;
    QString path;
    std::optional<QJsonObject> body;
};

// The account service and protected storage as a script: each path or action answers through a
// handler (which may throw), after an optional virtual delay.
class FakeAccountClient : public AccountClient
{
public:
    using Handler = std::function<QJsonObject(const RequestCall &)>;

    explicit FakeAccountClient(VirtualClock &clock);

    QCoro::Task<QJsonObject> request(QString path, std::optional<QJsonObject> body = std::nullopt,
                                     std::optional<QString> method = std::nullopt) override;
    QCoro::Task<QJsonObject> store(QString action, QString input = {}) override;

    // Path without query (or storage action) → answer.
    QMap<QString, Handler> handlers;
    QMap<QString, milliseconds> delays;
    QList<RequestCall> requests;
    QStringList actions;           // storage actions in order
    QMap<QString, QString> inputs; // last input per storage action
    QString savedToken;

    void answer(const QString &key, QJsonObject value);
    void fail(const QString &key, QString message, std::optional<int> status = std::nullopt);
    int count(const QString &path) const;

private:
    QCoro::Task<QJsonObject> respond(QString key, RequestCall call);
    VirtualClock &m_clock;
};

// The tunnel service: a command log, scripted states and failures, and a telemetry stream fed by the test.
class FakeTunnel : public TunnelRuntime
{
public:
    explicit FakeTunnel(VirtualClock &clock) : m_clock(clock) {}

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

    void push(const TrafficSample &sample);

    QStringList commands;
    QMap<QString, QString> failures;    // command → the service's failure text
    QMap<QString, milliseconds> delays; // command → virtual duration
    bool killSwitch = false;
    bool split = false;
    AppRoutingState routing = AppRoutingState::disabled;
    std::optional<bool> killSwitchAfterChange; // what the service reports after a change
    std::function<void(const QString &command)> onCommand;
    bool disposed = false;
    // The simulated tunnel: up after "Configure", down after "Disconnect" or "EndSession".
    bool up = false;
    QString tunnelId;
    int instances = 0;
    QStringList addresses{QStringLiteral("127.77.0.2")};
    TrafficSample currentSample(const QDateTime &now) const;
    QString lastProfile;
    QString lastVerify;
    // What the leak check's probes find ("ProbeIpv6", "ProbeDns" in `commands`): IPv6 blocked and
    // nobody resolving, unless a test says otherwise.
    Ipv6Probe ipv6Probe;
    DnsProbe dnsProbe;
    QString lastProbeDns; // the tunnel address the DNS probe asked through

private:
    QCoro::Task<> step(QString command);
    VirtualClock &m_clock;
    QList<TrafficSample> m_queue;
    void wake();
    // The waiting telemetry stream's own wake-up, so a stream destroyed while it waits is never
    // resumed.
    Wakeup *m_queueChanged = nullptr;
};

} // namespace kavri::test
