/*
 * Wraps a QSslSocket so that its signals both update the stored error state and wake the owner
 * through news. The error handler records first and calls news afterwards, so failed() and ended()
 * are up to date when the owner looks. Session tickets are shared by all sockets of the process in
 * one map keyed by host:port, which has no lock, so the sockets belong on one thread.
 */
#include "core/watched_tls_socket.h"

#include "core/tls.h"

#include <QHash>
#include <QNetworkProxy>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// The last session ticket of each peer; a handful of servers, so it stays small.
QHash<QString, QByteArray> &sessionTickets()
{
    static QHash<QString, QByteArray> tickets;
    return tickets;
}

} // namespace

WatchedTlsSocket::WatchedTlsSocket(std::function<void()> news)
{
    m_socket.setProxy(QNetworkProxy::NoProxy);
    m_socket.setSslConfiguration(clientTlsConfiguration());
    QObject::connect(&m_socket, &QAbstractSocket::connected, news);
    QObject::connect(&m_socket, &QSslSocket::encrypted, news);
    QObject::connect(&m_socket, &QIODevice::readyRead, news);
    QObject::connect(&m_socket, &QAbstractSocket::disconnected, news);
    QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, [this, news](QAbstractSocket::SocketError error) {
        // A close by the peer is kept apart from real errors, and only the first real error is
        // stored, so a later one cannot hide the cause.
        if (error == QAbstractSocket::RemoteHostClosedError)
            m_closedByPeer = true;
        else if (!m_error)
            m_error = error;
        news();
    });
    QObject::connect(&m_socket, &QSslSocket::sslErrors, [this](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            m_tlsErrors.append(error.errorString());
    });
}

WatchedTlsSocket::~WatchedTlsSocket()
{
    // Must come before abort(), which can emit disconnected and would then call news for an object
    // that is being destroyed.
    QObject::disconnect(&m_socket, nullptr, nullptr, nullptr);
    if (!m_peer.isEmpty() && tlsFailed())
        sessionTickets().remove(m_peer); // nothing of a failed handshake is offered again
    m_socket.abort();
}

void WatchedTlsSocket::resumeSessionWith(const QString &host, quint16 port)
{
    m_peer = host + u':' + QString::number(port);
    QSslConfiguration tls = m_socket.sslConfiguration();
    // For a peer not seen before value() gives an empty ticket, and the handshake is a full one.
    tls.setSessionTicket(sessionTickets().value(m_peer));
    m_socket.setSslConfiguration(tls);
    // A TLS 1.3 server hands its tickets out after the handshake.
    const auto keep = [this] {
        const QByteArray ticket = m_socket.sslConfiguration().sessionTicket();
        if (!ticket.isEmpty())
            sessionTickets().insert(m_peer, ticket);
    };
    QObject::connect(&m_socket, &QSslSocket::encrypted, keep);
    QObject::connect(&m_socket, &QSslSocket::newSessionTicketReceived, keep);
}

bool WatchedTlsSocket::tlsFailed() const
{
    return !m_tlsErrors.isEmpty() || m_error == QAbstractSocket::SslHandshakeFailedError ||
        m_error == QAbstractSocket::SslInternalError || m_error == QAbstractSocket::SslInvalidUserDataError;
}

QString WatchedTlsSocket::tlsErrorText() const
{
    return m_tlsErrors.isEmpty() ? m_socket.errorString() : m_tlsErrors.join(u"; "_s);
}

} // namespace kavri
