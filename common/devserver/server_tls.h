#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QSslConfiguration>
#include <QString>

namespace kavri {

// The development server certificate and key of this build tree.
QString developmentCertificateFile();
QString developmentKeyFile();

// A server configuration with the PEM certificate chain and its EC or RSA key, asking callers
// for no certificate. Throws std::runtime_error with a sentence when a file cannot be used.
QSslConfiguration serverTls(const QString &certificateFile, const QString &keyFile);

// The programs' --cert and --key options, naming the development files unless given.
QList<QCommandLineOption> serverTlsOptions();
// serverTls with the files the options name.
QSslConfiguration serverTlsFrom(const QCommandLineParser &parser);

} // namespace kavri
