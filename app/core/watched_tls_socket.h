#pragma once

#include <QAbstractSocket>
#include <QSslSocket>
#include <QStringList>

#include <functional>
#include <optional>

namespace kavri {

// One client TLS connection with no proxy and the client's trust, whose every change (connected,
// encrypted, data, closed, an error) is reported to `news`, so a coroutine can wait on it. The
// connection is abandoned with the object.
class WatchedTlsSocket
{
public:
    explicit WatchedTlsSocket(std::function<void()> news);
    ~WatchedTlsSocket();
    WatchedTlsSocket(const WatchedTlsSocket &) = delete;
    WatchedTlsSocket &operator=(const WatchedTlsSocket &) = delete;

    QSslSocket &socket() { return m_socket; }
    // Offers the coming handshake the last TLS session this process had with the server at
    // host:port, and keeps the session this connection gets for the next connection there. Call
    // before the handshake starts.
    void resumeSessionWith(const QString &host, quint16 port);
    // An error other than the peer closing the connection.
    bool failed() const { return m_error.has_value(); }
    bool tlsFailed() const;
    QString tlsErrorText() const;
    // The peer closed the connection, or it is not open.
    bool ended() const { return m_closedByPeer || m_socket.state() == QAbstractSocket::UnconnectedState; }

private:
    QSslSocket m_socket;
    std::optional<QAbstractSocket::SocketError> m_error;
    bool m_closedByPeer = false;
    QStringList m_tlsErrors;
    QString m_peer;
};

} // namespace kavri
