#pragma once

#include "http_message.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QSslServer>

#include <functional>
#include <optional>

class QSslSocket;

namespace kavri {

enum class RequestParse { Incomplete, Done, Bad, TooLarge };

// Reads one request from what a connection has sent so far: a request line with an origin-form
// target, header lines, and a body sized by Content-Length (no other framing).
RequestParse parseHttpRequest(const QByteArray &buffer, HttpRequest &request);

// A caller's address as people write it: an IPv4-mapped IPv6 address in its IPv4 form.
QHostAddress ipv4Form(const QHostAddress &address);

// The development HTTPS/1.1 server: one request per connection, the connection closed after the
// answer. A handler that answers nothing leaves the connection open and silent until the client
// gives up, as a hung service would.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<std::optional<HttpResponse>(const HttpRequest &)>;

    HttpServer(QSslConfiguration tls, Handler handler, QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    // Stops taking connections; those already open go on.
    void close() { m_server.close(); }
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    // Connections held open without an answer.
    int heldConnections() const { return int(m_held.size()); }

Q_SIGNALS:
    // A caller finished its TLS handshake.
    void connected(const QHostAddress &peer);

private:
    void accept();
    void readFrom(QSslSocket *socket);
    void answer(QSslSocket *socket, const HttpResponse &response);
    void sendWithoutEnd(QSslSocket *socket);

    QSslServer m_server;
    Handler m_handler;
    QSet<QSslSocket *> m_held;
};

} // namespace kavri
