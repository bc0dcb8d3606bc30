#pragma once

#include "core/build_settings.h"
#include "core/clock.h"
#include "tunnel/bound_https_get.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kavri {

// What the leak check's IPv6 request met: no connection at all (no `seen`), or the address the
// echo service saw it come from, beside this device's own IPv6 addresses.
struct Ipv6Probe
{
    std::optional<QString> seen;
    QStringList ownAddresses;
};

// Who the echo side's name server saw resolve the one-time `name` the check looked up.
struct DnsProbe
{
    QString name;
    QStringList resolvers;
};

// A resolver to ask, as an address and a port.
struct Nameserver
{
    QHostAddress address;
    quint16 port = 53;
};

// "a.b.c.d:port"; none for anything else.
std::optional<Nameserver> parseNameserver(const QString &text);
// The first `nameserver` of a resolver file's text, as the system's resolver asks it first.
std::optional<Nameserver> firstNameserver(const QByteArray &resolverFile);

// Every interface's IPv6 addresses, loopback and link-local ones included: a request that
// arrives from any of them left this device outside a tunnel.
QStringList localIpv6Addresses();

struct LeakProbeOptions
{
    // "host", "host:port" or "[address]:port" of the echo service's IPv6 side.
    QString echoHost6 = settings::ipEchoHost6();
    QString testDomain = settings::leakTestDomain();
    // The resolver to ask, "address:port"; empty asks the first one of `resolverFile`.
    QString resolver = settings::leakTestResolver();
    QString resolverFile = QStringLiteral("/etc/resolv.conf");
    // A lookup unanswered this long has failed.
    milliseconds lookupLimit = std::chrono::seconds(3);
    std::function<QStringList()> ownIpv6Addresses = localIpv6Addresses;
};

// A GET of the echo service's IPv6 side left to the system's routes. Fails only when it reached
// something that gave no usable answer, with the errors of httpsGet.
QCoro::Task<Ipv6Probe> probeIpv6(Clock &clock, LeakProbeOptions options, EgressLimits limits = {});

// Looks up a fresh random name under the test domain the way the system's resolver would (over
// UDP to the resolver it names), then asks the echo service `echoHost` through the tunnel
// (bound to `tunnelAddress`) who resolved it. Fails with SocketError or TimeoutError when the
// name could not be looked up, with FormatError for an answer of the echo it cannot read.
QCoro::Task<DnsProbe> probeDns(Clock &clock, QString echoHost, QString tunnelAddress, LeakProbeOptions options,
                               EgressLimits limits = {});

} // namespace kavri
