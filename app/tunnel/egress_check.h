#pragma once

#include "core/build_settings.h"
#include "core/clock.h"
#include "tunnel/bound_https_get.h"

#include <QAbstractSocket>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kavri {

// The IPv4 addresses of the machine's network interfaces in dotted form.
using InterfaceAddresses = std::function<QStringList()>;

enum class Loopback { included, excluded };
// Every interface's addresses of `protocol`, link-local ones included, without a scope.
QStringList interfaceAddresses(QAbstractSocket::NetworkLayerProtocol protocol, Loopback loopback);
// Every interface's IPv4 addresses, link-local ones included and loopback ones left out.
QStringList localInterfaceAddresses();

struct EgressCheckOptions
{
    // "host" or "host:port" of the IP echo service, asked at https://<echoHost>/.
    QString echoHost = settings::ipEchoHost();
    EgressLimits limits;
    InterfaceAddresses interfaceAddresses = localInterfaceAddresses;
};

// Completes when some interface holds exactly `tunnelAddress`; fails with a FormatError for the
// user otherwise.
QCoro::Task<> requireTunnelAddress(QString tunnelAddress,
                                   InterfaceAddresses interfaceAddresses = localInterfaceAddresses);

// Completes when a request that can only leave through the tunnel (its source address bound to
// `tunnelAddress`) reaches the IP echo service as `endpointAddress`. Fails with a FormatError for
// the user when the addresses or the answer are wrong, and with the errors of boundHttpsGet when
// the request itself fails. `clock` must outlive the check.
QCoro::Task<> checkSingaporeEgress(Clock &clock, QString endpointAddress, QString tunnelAddress,
                                   EgressCheckOptions options = {});

} // namespace kavri
