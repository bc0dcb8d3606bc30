#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <utility>

namespace kavri {

struct HttpsExchangeLimits
{
    std::chrono::milliseconds connect; // TCP + TLS set-up
    std::chrono::milliseconds head;    // send the request, receive the response head
    std::chrono::milliseconds body;    // read the whole body
};

struct HttpsRequest
{
    QUrl url;
    QByteArray method;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct HttpsAnswer
{
    int status = 0;
    QByteArray body;
    QByteArrayList setCookies; // the raw Set-Cookie values, in the order received
};

// One HTTPS request on a connection of its own, written exactly once: a connection that drops
// before the answer fails the request, it is never sent again. No proxy, no redirect followed, the
// body bounded at 1 MiB while it is read. Failures: AccountError with the service's "unavailable"
// text when it cannot be reached or drops the connection unanswered; TimeoutError for the head
// and body limits; kavri::Error, with its own text, for a TLS failure or a malformed or oversized
// answer. The connection is abandoned as soon as the request ends.
QCoro::Task<HttpsAnswer> sendOnce(HttpsRequest request, HttpsExchangeLimits limits);

} // namespace kavri
