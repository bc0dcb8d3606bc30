#include "core/watched_tls_socket.h"

#include "core/tls.h"

#include <QNetworkProxy>

using namespace Qt::StringLiterals;

namespace kavri {

WatchedTlsSocket::WatchedTlsSocket(std::function<void()> news)
{
    m_socket.setProxy(QNetworkProxy::NoProxy);
    m_socket.setSslConfiguration(clientTlsConfiguration());
    QObject::connect(&m_socket, &QAbstractSocket::connected, news);
    QObject::connect(&m_socket, &QSslSocket::encrypted, news);
    QObject::connect(&m_socket, &QIODevice::readyRead, news);
    QObject::connect(&m_socket, &QAbstractSocket::disconnected, news);
    QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, [this, news](QAbstractSocket::SocketError error) {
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
    QObject::disconnect(&m_socket, nullptr, nullptr, nullptr);
    m_socket.abort();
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
