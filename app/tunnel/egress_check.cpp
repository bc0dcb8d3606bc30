/*
 * Checks that a request sent from the tunnel's address reaches the internet as the expected public
 * IPv4 address. Local checks come first: the form of the endpoint, then the presence of the tunnel
 * address on an interface. Only then is the echo service asked, and its body compared with the
 * endpoint. Failed checks carry a text for the user, while errors of the request itself pass
 * through unchanged.
 */
#include "tunnel/egress_check.h"

#include "core/errors.h"
#include "protocol/ipv4.h"

#include <QNetworkInterface>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString notAnEndpoint = u"Enter the public IPv4 address from the VPN gateway settings."_s;
const QString adapterMissing = u"The VPN adapter is unavailable. Disconnect and try connecting again."_s;
const QString differentExit = u"The request exited through a different IP. Check the active WireGuard endpoint."_s;
const QString unexpectedAnswer = u"The AWS public IP check returned an unexpected response."_s;

} // namespace

QStringList interfaceAddresses(QAbstractSocket::NetworkLayerProtocol protocol, Loopback loopback)
{
    QStringList addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            QHostAddress ip = entry.ip();
            if (ip.protocol() != protocol || (loopback == Loopback::excluded && ip.isLoopback()))
                continue;
            ip.setScopeId({}); // an address as a peer reports it, without the interface
            addresses.append(ip.toString());
        }
    }
    return addresses;
}

QStringList localInterfaceAddresses()
{
    return interfaceAddresses(QAbstractSocket::IPv4Protocol, Loopback::excluded);
}

QCoro::Task<> requireTunnelAddress(QString tunnelAddress, InterfaceAddresses interfaceAddresses)
{
    // Compared as text, so the address must be written just as the list has it.
    if (!interfaceAddresses().contains(tunnelAddress))
        throw FormatError(adapterMissing);
    // Nothing is awaited; this makes the function a coroutine, so the error travels in the task.
    co_return;
}

QCoro::Task<> checkSingaporeEgress(Clock &clock, QString endpointAddress, QString tunnelAddress,
                                   EgressCheckOptions options)
{
    if (!isIpv4Address(endpointAddress))
        throw FormatError(notAnEndpoint);
    co_await requireTunnelAddress(tunnelAddress, options.interfaceAddresses);
    const HttpsResponse response = co_await boundHttpsGet(clock, options.echoHost, tunnelAddress, options.limits);
    const std::optional<QString> body = response.bodyText();
    // An answer that is not an address must stop here, or it would be reported as a different
    // exit.
    if (!response.wellFormed || response.status != 200 || !body || !isIpv4Address(*body))
        throw FormatError(unexpectedAnswer);
    if (*body != endpointAddress)
        throw FormatError(differentExit);
}

} // namespace kavri
