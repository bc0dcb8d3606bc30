/*
 * Carries out one HTTP/1.1 request over a fresh TLS socket. The socket and the phase timer both
 * notify one `Wakeup`; `sendOnce` sleeps on it and, after every wake-up, looks again at the
 * socket, the parser and the timer. Control passes from connecting through the response head to
 * the body, each with its own time limit.
 */
#include "account/single_https_exchange.h"

#include "core/async/wakeup.h"
#include "core/errors.h"
#include "core/http_response_parser.h"
#include "core/watched_tls_socket.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString unavailableText = u"The account service is unavailable. Check your connection and try again."_s;

// The socket and the current phase's timer, each reporting to one wake-up.
class Connection
{
public:
    explicit Connection(Wakeup &news) : m_watched([&news] { news.notify(); })
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [&news] { news.notify(); });
    }

    QSslSocket &socket() { return m_watched.socket(); }
    const WatchedTlsSocket &watched() const { return m_watched; }
    void resumeSessionWith(const QString &host, quint16 port) { m_watched.resumeSessionWith(host, port); }
    void startPhase(std::chrono::milliseconds limit) { m_timer.start(limit); }
    // The single-shot timer goes inactive when it fires. It is also inactive before the first
    // `startPhase`, so a phase must be started before this is asked.
    bool phaseOver() const { return !m_timer.isActive(); }

private:
    WatchedTlsSocket m_watched;
    QTimer m_timer; // after the socket, so it stops first
};

QByteArray requestMessage(const HttpsRequest &request)
{
    const QUrl &url = request.url;
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // `port()` is -1 when the URL names none, and the Host header then carries the bare name.
    if (url.port() > 0)
        host += ':' + QByteArray::number(url.port());
    QByteArray message = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host +
        "\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    for (const auto &[name, value] : request.headers)
        message += name + ": " + value + "\r\n";
    // A POST with an empty body still announces length 0, a GET without a body announces nothing,
    // and the body {} gives length 2.
    if (!request.body.isEmpty() || request.method != "GET")
        message += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    return message + "\r\n" + request.body;
}

} // namespace

QCoro::Task<HttpsAnswer> sendOnce(HttpsRequest request, HttpsExchangeLimits limits)
{
    // Declared before the connection, whose callbacks hold a reference to it, so it is destroyed
    // after them.
    Wakeup news;
    Connection connection(news);
    QSslSocket &socket = connection.socket();

    connection.startPhase(limits.connect);
    const QString host = request.url.host();
    const quint16 port = quint16(request.url.port(443));
    connection.resumeSessionWith(host, port);
    socket.connectToHostEncrypted(host, port);
    while (!socket.isEncrypted()) {
        // Asked first, so that a TLS failure is reported with its own text and not as an
        // unavailable service.
        if (connection.watched().tlsFailed())
            throw Error(
                u"The secure connection to the account service failed: %1"_s.arg(connection.watched().tlsErrorText()));
        // Running out of time here counts as an unreachable service; only the later phases throw a
        // TimeoutError.
        if (connection.watched().failed() || connection.watched().ended() || connection.phaseOver())
            throw AccountError(unavailableText);
        co_await news;
    }

    // Written once; whatever becomes of the connection now, nothing sends it again.
    socket.write(requestMessage(request));
    HttpResponseParser parser;
    connection.startPhase(limits.head);
    // Feeds what has arrived before testing for a lost connection, so an answer that comes
    // together with the close is still parsed.
    for (parser.feed(socket.readAll()); parser.state() == HttpResponseParser::State::Head;
         parser.feed(socket.readAll())) {
        if (connection.watched().failed() || connection.watched().ended())
            throw AccountError(unavailableText); // dropped before it answered
        if (connection.phaseOver())
            throw TimeoutError(u"The account service did not answer in time."_s);
        co_await news;
    }
    // A short answer may have arrived whole with its head; the loop below is then skipped.
    connection.startPhase(limits.body);
    while (parser.state() == HttpResponseParser::State::Body) {
        // The request asked for `Connection: close`, so an end here is normal. It is tested before
        // failure, and the last bytes are read first.
        if (connection.watched().ended()) {
            parser.feed(socket.readAll());
            if (parser.state() == HttpResponseParser::State::Body)
                parser.finish(); // a body that runs to the end of the connection ends here
            break;
        }
        if (connection.watched().failed())
            throw SocketError(socket.errorString());
        if (connection.phaseOver())
            throw TimeoutError(u"The account service did not answer in time."_s);
        co_await news;
        parser.feed(socket.readAll());
    }
    // Too long or malformed: given up at once, nothing of it kept.
    if (parser.state() == HttpResponseParser::State::Failed)
        throw Error(u"The account service’s answer is unusable: %1."_s.arg(parser.error()));
    // The status is passed on unjudged: a 404 returns like a 200, and the caller decides.
    co_return HttpsAnswer{parser.status(), parser.body(), parser.headers("set-cookie")};
}

} // namespace kavri
