/*
 * Accepts TLS connections, collects a connection's bytes until a whole request can be parsed, and
 * passes that request to the handler. accept() wires the socket's signals, readFrom() buffers and
 * parses, and answer() sends, drops, stalls or streams what the handler returned. Unfinished input
 * lives in the socket's "buffer" property, and sockets kept open on purpose stay in m_held until
 * they disconnect. Each socket also owns a timer that aborts it, so the paths that hold a
 * connection stop that timer.
 */
#include "http_server.h"

#include <QSslSocket>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

constexpr qsizetype maxHeadSize = 32 * 1024;
constexpr qsizetype maxBodySize = 1024 * 1024;
constexpr int idleLimitMs = 30'000;

} // namespace

QHostAddress ipv4Form(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4) : address;
}

// Fills the request as it goes, so its fields can be relied on only after Done. A call keeps no
// state and parses the buffer from its start; peer is left for the caller to set.
RequestParse parseHttpRequest(const QByteArray &buffer, HttpRequest &request)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // While the blank line is missing, 32768 bytes are still Incomplete and one more is TooLarge.
    if (headEnd < 0)
        return buffer.size() > maxHeadSize ? RequestParse::TooLarge : RequestParse::Incomplete;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return RequestParse::Bad;
    request.method = QString::fromLatin1(requestLine[0]);
    const QUrl target(QString::fromLatin1(requestLine[1]));
    // "//x" would read as a host with an empty path.
    if (!target.isValid() || !requestLine[1].startsWith('/') || requestLine[1].startsWith("//"))
        return RequestParse::Bad;
    request.path = target.path();
    request.query = QUrlQuery(target.query());
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return RequestParse::Bad;
        // A repeated name overwrites the earlier value, so the last one counts.
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // The body's end is found by Content-Length alone, so a chunked body could not be delimited
    // here.
    if (request.headers.contains("transfer-encoding"))
        return RequestParse::Bad;
    bool ok = true;
    const qsizetype length =
        request.headers.contains("content-length") ? request.headers.value("content-length").toLongLong(&ok) : 0;
    if (!ok || length < 0)
        return RequestParse::Bad;
    // Checked before waiting for the body, so an announced 2 MiB is refused without collecting it.
    if (length > maxBodySize)
        return RequestParse::TooLarge;
    // The 4 bytes are the blank line's own. With headEnd at 100 and a length of 20, the buffer
    // must hold 124 bytes.
    if (buffer.size() - headEnd - 4 < length)
        return RequestParse::Incomplete;
    request.body = buffer.mid(headEnd + 4, length);
    return RequestParse::Done;
}

HttpServer::HttpServer(QSslConfiguration tls, Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
    m_server.setSslConfiguration(tls);
    // A TLS connection becomes pending only once its handshake is done.
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::accept);
}

HttpServer::~HttpServer()
{
    // Connections still open report their end while the server goes; nothing here may hear it.
    for (QSslSocket *socket : m_server.findChildren<QSslSocket *>())
        socket->disconnect(this);
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void HttpServer::accept()
{
    while (QTcpSocket *next = m_server.nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(next);
        if (!socket) {
            next->deleteLater();
            continue;
        }
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        // Started once and not restarted by reads, so the 30 seconds cover the whole exchange, a
        // delayed answer included.
        idle->start(idleLimitMs);
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_held.remove(socket);
            socket->deleteLater();
        });
        Q_EMIT connected(ipv4Form(socket->peerAddress()));
        // Bytes that came before readyRead was connected may bring no further signal, so read once
        // now.
        readFrom(socket);
    }
}

void HttpServer::readFrom(QSslSocket *socket)
{
    if (m_held.contains(socket)) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    HttpRequest request;
    request.peer = ipv4Form(socket->peerAddress());
    switch (parseHttpRequest(buffer, request)) {
    case RequestParse::Incomplete:
        socket->setProperty("buffer", buffer);
        return;
    case RequestParse::Bad:
        answer(socket, HttpResponse::error(400, u"The request is malformed."_s));
        return;
    case RequestParse::TooLarge:
        answer(socket, HttpResponse::error(413, u"The request is too large."_s));
        return;
    case RequestParse::Done:
        break;
    }
    socket->setProperty("buffer", QByteArray());
    if (const auto response = m_handler(request); response && response->delayMs > 0) {
        // Bytes arriving during the delay must not reach the handler and cause a second answer.
        QObject::disconnect(socket, &QSslSocket::readyRead, this, nullptr);
        // The socket is the timer's context, so the answer is cancelled if the socket is deleted
        // first. The response is copied because the local one is gone by then.
        QTimer::singleShot(response->delayMs, socket, [this, socket, delayed = *response] { answer(socket, delayed); });
    } else if (response) {
        answer(socket, *response);
    } else {
        // Silent: keep the connection until the client drops it.
        for (QTimer *idle : socket->findChildren<QTimer *>())
            idle->stop();
        m_held.insert(socket);
    }
}

void HttpServer::answer(QSslSocket *socket, const HttpResponse &response)
{
    QObject::disconnect(socket, &QSslSocket::readyRead, this, nullptr);
    if (response.drop) {
        socket->disconnectFromHost();
        return;
    }
    if (response.endlessBody) {
        sendWithoutEnd(socket);
        return;
    }
    const QByteArray message = response.serialize();
    if (response.stallBody) {
        // With Length framing this holds back half of the body, rounded up: 5 bytes of 10, or the
        // only byte of 1.
        socket->write(message.left(message.size() - (response.body.size() + 1) / 2));
        for (QTimer *idle : socket->findChildren<QTimer *>())
            idle->stop();
        m_held.insert(socket);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [socket] { socket->readAll(); });
        return;
    }
    socket->write(message);
    // Closes only after the written bytes have gone out; the disconnected handler then deletes the
    // socket.
    socket->disconnectFromHost();
}

void HttpServer::sendWithoutEnd(QSslSocket *socket)
{
    for (QTimer *idle : socket->findChildren<QTimer *>())
        idle->stop();
    m_held.insert(socket);
    QObject::connect(socket, &QSslSocket::readyRead, socket, [socket] { socket->readAll(); });
    // No length: the body runs to the end of the connection, which only the client ends.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\n\r\n"
                  "{\"padding\":\"");
    const auto topUp = [socket] {
        static const QByteArray chunk(64 * 1024, 'x');
        // Keeps about 256 KiB queued, counting bytes both before and after encryption. A client
        // that reads slowly thus slows the refill instead of letting the queue grow without limit.
        while (socket->encryptedBytesToWrite() + socket->bytesToWrite() < 4 * chunk.size())
            socket->write(chunk);
    };
    // Bytes leaving for the network make room and trigger the next refill; the direct call below
    // only starts the cycle.
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, topUp);
    topUp();
}

} // namespace kavri
