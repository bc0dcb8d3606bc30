/*
 * Builds a server's TLS settings from a PEM certificate chain and a private key. The default file
 * paths come from compile-time macros and serve as defaults of the command-line options, whose
 * values are read back and passed to the function that loads both files. The parser must already
 * know these options and have processed the arguments.
 */
#include "server_tls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri {

QString developmentCertificateFile()
{
    return QStringLiteral(KAVRI_DEV_SERVER_CERT);
}

QString developmentKeyFile()
{
    return QStringLiteral(KAVRI_DEV_SERVER_KEY);
}

QSslConfiguration serverTls(const QString &certificateFile, const QString &keyFile)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile, QSsl::Pem);
    // An unreadable file and one without a certificate both give an empty list.
    if (chain.isEmpty())
        throw std::runtime_error(u"cannot read the certificate %1"_s.arg(certificateFile).toStdString());
    QFile keyIn(keyFile);
    if (!keyIn.open(QIODevice::ReadOnly))
        throw std::runtime_error(u"cannot read the key %1"_s.arg(keyFile).toStdString());
    const QByteArray keyPem = keyIn.readAll();
    // The constructor must be told the algorithm and gives a null key when it does not fit, so EC
    // is tried before RSA.
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        throw std::runtime_error(u"the key %1 is not a PEM EC or RSA key"_s.arg(keyFile).toStdString());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

QList<QCommandLineOption> serverTlsOptions()
{
    return {
        {u"cert"_s, u"Server certificate (PEM)."_s, u"file"_s, developmentCertificateFile()},
        {u"key"_s, u"Server private key (PEM)."_s, u"file"_s, developmentKeyFile()},
    };
}

QSslConfiguration serverTlsFrom(const QCommandLineParser &parser)
{
    return serverTls(parser.value(u"cert"_s), parser.value(u"key"_s));
}

} // namespace kavri
