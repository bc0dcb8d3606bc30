#include "core/tls.h"

#include "core/build_settings.h"

#include <QSslCertificate>

namespace kavri {

QSslConfiguration clientTlsConfiguration()
{
    static const QSslConfiguration configuration = [] {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Lets a connection hand its session on, so the next one to the same server resumes it.
        tls.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
        if (const auto caFile = settings::developmentCaFile())
            tls.addCaCertificates(QSslCertificate::fromPath(*caFile, QSsl::Pem));
        return tls;
    }();
    return configuration;
}

} // namespace kavri
