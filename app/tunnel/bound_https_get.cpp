/*
 * Performs one HTTPS GET as a coroutine: split the authority, find an address of the wanted
 * family, connect, encrypt, send the request, then read head and body. The lookup, the socket and
 * the deadlines all notify one shared Wakeup, so each waiting loop tests for its result, for
 * failures and for expired limits before it sleeps again. Failures on the way leave as exceptions,
 * while an answer that does not parse comes back as a default HttpsResponse.
 */
#include "tunnel/bound_https_get.h"

#include "core/async/deadline.h"
#include "core/errors.h"
#include "core/http_response_parser.h"
#include "core/watched_tls_socket.h"

#include <QHostInfo>
#include <QStringDecoder>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

struct Authority
{
    QString host;
    quint16 port = 443;
};

// The last colon separates the port, unless it lies inside brackets. In "[::1]:8443" the bracket
// is at 4 and the colon at 5, which gives host "::1" and port 8443.
Authority splitAuthority(const QString &authority)
{
    const qsizetype bracket = authority.lastIndexOf(u']');
    const qsizetype colon = authority.lastIndexOf(u':');
    const bool bracketed = authority.startsWith(u'[');
    if (bracketed && bracket < 0)
        throw std::invalid_argument(u"\"%1\" is not a host with an optional port"_s.arg(authority).toStdString());
    // `end` is where the host part stops. With brackets two characters fewer are taken: for
    // "[::1]", `end` is 5 and the 3 characters "::1" remain.
    const auto host = [&](qsizetype end) { return bracketed ? authority.sliced(1, end - 2) : authority.first(end); };
    if (colon < 0 || (bracketed && colon < bracket))
        return {host(authority.size())};
    bool ok = false;
    const uint port = authority.sliced(colon + 1).toUInt(&ok);
    // The port is still a uint here, so 65536 is refused instead of wrapping to 0 in the quint16.
    if (!ok || port == 0 || port > 65535 || colon == 0 || (bracketed && colon != bracket + 1))
        throw std::invalid_argument(u"\"%1\" is not a host with an optional port"_s.arg(authority).toStdString());
    return {host(colon), quint16(port)};
}

[[noreturn]] void throwTimeout(const QString &what)
{
    throw TimeoutError(u"The IP check timed out while %1."_s.arg(what));
}

} // namespace

std::optional<QString> HttpsResponse::bodyText() const
{
    // Stateless makes a sequence cut off at the end of the body an error, instead of holding it
    // back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text.trimmed();
}

QCoro::Task<HttpsResponse> boundHttpsGet(Clock &clock, QString authority, QString sourceAddress, EgressLimits limits)
{
    // A named route: a braced temporary handed to a coroutine is destroyed twice by GCC 12.
    HttpsGetRoute route;
    route.sourceAddress = std::move(sourceAddress);
    return httpsGet(clock, std::move(authority), std::move(route), limits);
}

QCoro::Task<HttpsResponse> httpsGet(Clock &clock, QString authority, HttpsGetRoute route, EgressLimits limits)
{
    const Authority target = splitAuthority(authority);
    const QString family = route.protocol == QAbstractSocket::IPv6Protocol ? u"IPv6"_s : u"IPv4"_s;
    Wakeup news;
    // Covers lookup, connection and handshake. It is optional so that it can be ended before the
    // request's own limits begin, and declared after `news` so that it is destroyed first.
    std::optional<Deadline> openLimit(std::in_place, clock, limits.open, news);

    QHostAddress address;
    if (QHostAddress literal; literal.setAddress(target.host) && literal.protocol() == route.protocol) {
        address = literal;
    } else {
        std::optional<QHostInfo> lookup;
        QObject lookupContext; // drops the answer if this request is gone before it comes
        const int lookupId = QHostInfo::lookupHost(target.host, &lookupContext, [&](const QHostInfo &info) {
            lookup = info;
            news.notify();
        });
        while (!lookup) {
            if (openLimit->expired()) {
                QHostInfo::abortHostLookup(lookupId);
                throwTimeout(u"looking up %1"_s.arg(target.host));
            }
            co_await news;
        }
        // Only the first address of the wanted family is tried; there is no fallback to the next.
        for (const QHostAddress &candidate : lookup->addresses()) {
            if (candidate.protocol() == route.protocol) {
                address = candidate;
                break;
            }
        }
        if (address.isNull())
            throw SocketError(u"No %1 address found for %2: %3"_s.arg(family, target.host, lookup->errorString()));
    }

    WatchedTlsSocket watched([&news] { news.notify(); });
    QSslSocket &socket = watched.socket();
    // The socket connects to an address, so the host name must be given here for the certificate
    // to be checked against it.
    socket.setPeerVerifyName(target.host);
    if (route.sourceAddress && !socket.bind(QHostAddress(*route.sourceAddress), 0))
        throw SocketError(u"Could not use the address %1: %2"_s.arg(*route.sourceAddress, socket.errorString()));
    {
        // One limit for TCP and TLS together: with the default of 5 s, a connection that takes 3 s
        // leaves 2 s for the handshake.
        const Deadline connectLimit(clock, limits.connect, news);
        socket.connectToHost(address, target.port);
        while (socket.state() != QAbstractSocket::ConnectedState) {
            // Until the connection stands, a failure is an UnreachableError, which probeIpv6 takes
            // as a result. Once TLS begins the host has been reached, so the same events are
            // reported as a SocketError.
            if (watched.failed() || watched.ended())
                throw UnreachableError(u"Could not connect to %1: %2"_s.arg(authority, socket.errorString()));
            if (connectLimit.expired())
                throw UnreachableError(u"Connecting to %1 timed out."_s.arg(authority));
            if (openLimit->expired())
                throwTimeout(u"opening the connection"_s);
            co_await news;
        }
        socket.startClientEncryption();
        while (!socket.isEncrypted()) {
            // Tested first because a failed handshake can also end the connection, and the TLS
            // text tells more.
            if (watched.tlsFailed())
                throw Error(u"The secure connection to %1 failed: %2"_s.arg(authority, watched.tlsErrorText()));
            if (watched.failed() || watched.ended())
                throw SocketError(u"The connection to %1 broke: %2"_s.arg(authority, socket.errorString()));
            if (connectLimit.expired())
                throw SocketError(u"Connecting to %1 timed out."_s.arg(authority));
            if (openLimit->expired())
                throwTimeout(u"opening the connection"_s);
            co_await news;
        }
    }
    openLimit.reset();

    // Nothing here decompresses, hence identity. With "close", the end of the stream can mark the
    // end of a body sent without a length.
    socket.write("GET " + route.path.toUtf8() + " HTTP/1.1\r\nHost: " + authority.toUtf8() +
                 "\r\nAccept: text/plain\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
    HttpResponseParser parser;
    // Remaining bytes are fed before finish(), so data that arrives together with the close still
    // counts.
    const auto readAvailable = [&] {
        parser.feed(socket.readAll());
        if (watched.ended())
            parser.finish();
    };
    struct Phase
    {
        HttpResponseParser::State state;
        milliseconds limit;
        const char16_t *what;
    };
    for (const Phase &phase : {Phase{HttpResponseParser::State::Head, limits.head, u"waiting for the answer"},
                               Phase{HttpResponseParser::State::Body, limits.body, u"reading the answer"}}) {
        const Deadline phaseLimit(clock, phase.limit, news);
        // The state is tested right after each read, so a phase that is complete wins over a
        // failure or an expired limit. If the whole answer came with the head, the body loop ends
        // at its first test.
        for (readAvailable(); parser.state() == phase.state; readAvailable()) {
            if (watched.failed())
                throw SocketError(u"The connection to %1 broke: %2"_s.arg(authority, socket.errorString()));
            if (phaseLimit.expired())
                throwTimeout(QString::fromUtf16(phase.what));
            co_await news;
        }
    }
    if (parser.state() == HttpResponseParser::State::Failed)
        co_return HttpsResponse{};
    co_return HttpsResponse{true, parser.status(), parser.body()};
}

} // namespace kavri
