#pragma once

#include "core/clock.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kavri {

struct EgressLimits
{
    milliseconds connect = std::chrono::seconds(5); // TCP connection and TLS handshake together
    milliseconds open = std::chrono::seconds(10);   // name lookup and connection
    milliseconds head = std::chrono::seconds(5);    // sending the request and receiving the response head
    milliseconds body = std::chrono::seconds(5);    // reading the whole body
};

struct HttpsResponse
{
    bool wellFormed = false; // false: the server's answer was not a complete HTTP response
    int status = 0;
    QByteArray body;

    // The body trimmed, when it is valid UTF-8 text.
    std::optional<QString> bodyText() const;
};

// Where a GET goes and which way it leaves.
struct HttpsGetRoute
{
    QString path = QStringLiteral("/"); // with its query, already encoded
    QAbstractSocket::NetworkLayerProtocol protocol = QAbstractSocket::IPv4Protocol;
    // The TCP source address; none leaves it to the system's routes.
    std::optional<QString> sourceAddress;
};

// One GET of `https://<authority><path>` over a connection of its own, the host resolved to
// `route.protocol` only; otherwise as boundHttpsGet. A connection that cannot be made fails with
// UnreachableError. `authority` is "host", "host:port" or "[IPv6]:port".
QCoro::Task<HttpsResponse> httpsGet(Clock &clock, QString authority, HttpsGetRoute route, EgressLimits limits = {});

// One GET of `https://<authority>/` over a connection of its own: the host is resolved to IPv4
// only, the TCP source address is bound to `sourceAddress`, TLS checks the certificate against
// the host, no proxy is used and redirects are not followed. The connection is dropped as soon
// as the response is read or anything fails. Failures: SocketError (lookup, connection,
// connect limit), TimeoutError (open, head and body limits), kavri::Error (TLS).
// `authority` is "host" or "host:port" (443 when left out). `clock` must outlive the request.
QCoro::Task<HttpsResponse> boundHttpsGet(Clock &clock, QString authority, QString sourceAddress,
                                         EgressLimits limits = {});

} // namespace kavri
