#pragma once

#include "account/account_client.h"
#include "account_service_fixture.h"
#include "core/clock.h"
#include "gateway_peers.h"
#include "namespace_entry.h"
#include "netns_world.h"
#include "temp_folder.h"
#include "vpn_model/vpn_model.h"
#include "world_daemon.h"

#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>

namespace kavri::test {

// How long one connect took, in microseconds of real time.
struct ConnectTimes
{
    qint64 connectToConfigure = -1;   // "Connect" → the model starting "Configure" (account service, storage helper)
    qint64 configureToHandshake = -1; // the model starting "Configure" → the daemon's first handshake
    qint64 connectToVerifying = -1;   // "Connect" → "Configure" answered, the model waiting for telemetry
    qint64 connectToProtected = -1;   // "Connect" → isProtected()
};

// The production model run for real: this process inside the client namespace of a namespace
// world, the real tunnel daemon holding the tunnel, the development account service handing out
// the world's gateway (and its devices becoming the gateway's peers), and the IP echo service in
// the internet namespace. Time is real: the daemon, WireGuard and the egress check all are.
class RealTunnelWorld
{
public:
    // Why this machine cannot host the world, or empty.
    static QString missingPrerequisite() { return NetnsWorld::missingPrerequisite(); }

    RealTunnelWorld();
    ~RealTunnelWorld();

    // Runs the event loop until `condition` holds; throws WatchdogExpired after `limit`.
    void runUntil(const std::function<bool()> &condition, const char *what,
                  std::chrono::milliseconds limit = std::chrono::seconds(60));
    void waitIdle(const char *what)
    {
        runUntil([this] { return !model->busy(); }, what);
    }
    // Starts the model and signs in by the code the service "mails".
    void startAndSignIn(const QString &email);
    // "Connect", then waits until the model is idle again.
    ConnectTimes connect();

    QJsonObject daemonStatus() const;
    // The addresses the echo service saw its callers come from, in order.
    QStringList echoCallers() const;
    // Asks the echo service from the client namespace with `shell` (a copy of sh), once a
    // second has passed for the tunnel service to see the program; its answer.
    QByteArray echoAnswerTo(const QString &shell) const;
    // The gateway's peer key → its latest handshake (seconds since the epoch, 0 for none).
    QMap<QString, qint64> gatewayHandshakes() const;

    // The resolver file the daemon points at the tunnel's resolver, which the leak check reads.
    QString resolverFile() const;
    // The network's own resolver, on its router, which asks from its own address.
    QString networkResolverAddress() const;
    // The resolver file as it was before any tunnel: naming the network's resolver.
    void restoreOriginalResolverFile() const;
    // Changes to the daemon's output chain; freeze the daemon first, or its rule watch undoes
    // them at once. The first lets the network's router through as a bypass network taking in
    // the network would (before the final drop); the second takes the DNS rules out.
    void letNetworkResolverThrough() const;
    void removeDaemonDnsRules() const;

    static inline const QString echoAddress = QStringLiteral("203.0.113.80");
    static inline const QString echoAddress6 = QStringLiteral("2001:db8:80::80");
    static inline const QString testDomain = QStringLiteral("leak.kavri.test");

    // The daemon's output chain as nft lists it: each rule's text and handle.
    QList<QPair<QString, QString>> daemonOutputRules() const;
    void changeDaemonOutputRules(const QStringList &arguments) const;

    // In order of making; the process leaves the client namespace before the world goes.
    SystemClock clock;
    NetnsWorld world;
    WorldDaemon daemon;
    TempFolder programs; // the client's folder: the storage helper and the real tunnel programs
    TempFolder dataHome;
    TempFolder echoCertificate;
    std::unique_ptr<ServiceProcess> echo;
    QString echoUrl;
    std::unique_ptr<ServiceProcess> gatewayResolver;
    std::unique_ptr<ServiceProcess> networkResolver;
    std::unique_ptr<NamespaceEntry> inside;
    std::unique_ptr<GatewayPeers> peers;
    std::unique_ptr<AccountServiceFixture> service;
    std::unique_ptr<VpnModel> model;
};

} // namespace kavri::test
