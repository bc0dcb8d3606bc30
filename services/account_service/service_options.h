#pragma once

#include <QMap>
#include <QString>

namespace kavri::service {

// What the service is started with; the development controls may change the behaviour ones
// for a while, and a reset brings them back to these values.
struct ServiceOptions
{
    QString stateDir; // empty: keep nothing between runs
    QString tunnelAddress = QStringLiteral("127.77.0.2");
    QString dns;             // empty: assignments name no DNS server
    int assignmentPolls = 1; // answers of "pending" before an assignment is ready
    bool switchSupported = true;
    int deviceLimit = 5;
    qint64 renewAfterSeconds = 3600; // a session's cookie is renewed once it is this old
    bool devControls = false;
    // Per region id: the gateway's WireGuard endpoint ("a.b.c.d:port") and public key, in place
    // of the built-in ones, so that a test world's real gateway can be handed out.
    QMap<QString, QString> gatewayEndpoints;
    QMap<QString, QString> gatewayPublicKeys;
    // Per region id: the tunnel address its assignments give, in place of `tunnelAddress`, and
    // the real gateway's WireGuard interface ("netns/interface") every device becomes a peer of.
    QMap<QString, QString> gatewayTunnelAddresses;
    QMap<QString, QString> gatewayInterfaces;
    // Rewritten whenever the devices change: a [Peer] section per active device, for a gateway.
    QString peersFile;
    // The simulated tunnel's state folder, whose bytes count into the usage of the device it runs
    // for; empty: usage moves only through the development controls.
    QString tunnelStateDir;
};

} // namespace kavri::service
