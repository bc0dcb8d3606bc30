#include "core/tls.h"

#include "core/build_settings.h"

#include <QSslCertificate>

namespace kavri {

QSslConfiguration clientTlsConfiguration()
{
    static const QSslConfiguration configuration = [] {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (const auto caFile = settings::developmentCaFile())
            tls.addCaCertificates(QSslCertificate::fromPath(*caFile, QSsl::Pem));
        return tls;
    }();
    return configuration;
}

} // namespace kavri
