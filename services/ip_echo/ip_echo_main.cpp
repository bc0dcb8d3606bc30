// The development IP echo service: HTTPS GET / answers the caller's IPv4 address as plain text.
// A caller whose address is the tunnel address of the simulated tunnel while it is up (the state
// folder given by --tunnel-state) is answered with the gateway's address instead, as a real exit
// through the gateway would show.
//
// Prints "listening on https://ADDRESS:PORT" when ready and "connection from ADDRESS" for every
// caller.
//
// Faults, chosen by option: --body TEXT (another address, or a body that is no address),
// --status CODE, --redirect URL, --silent (accepts, never answers); --framing
// length|chunked|close picks how the body is framed.
#include "tunnel_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kavri::world;

namespace {

constexpr qsizetype maxRequestHead = 16 * 1024;

struct EchoSettings
{
    std::optional<QString> tunnelState;
    std::optional<QByteArray> body;
    int status = 200;
    std::optional<QByteArray> redirect;
    bool silent = false;
    QString framing = u"length"_s;
};

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The address the caller leaves the simulated world with.
QByteArray exitAddress(const EchoSettings &settings, const QHostAddress &peer)
{
    const QString caller = QHostAddress(peer.toIPv4Address()).toString();
    if (settings.tunnelState) {
        try {
            const TunnelState state = TunnelState::load(*settings.tunnelState);
            if (state.up && state.profile && state.profile->address == caller)
                return state.profile->endpointHost.toUtf8();
        } catch (const std::exception &) {
            // An unreadable state is a world without a tunnel.
        }
    }
    return caller.toUtf8();
}

QByteArray response(const EchoSettings &settings, const QHostAddress &peer)
{
    if (settings.redirect) {
        return "HTTP/1.1 302 Found\r\nLocation: " + *settings.redirect
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    const QByteArray body = settings.body.value_or(exitAddress(settings, peer) + '\n');
    QByteArray head = "HTTP/1.1 " + QByteArray::number(settings.status) + ' ' + reasonPhrase(settings.status)
        + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    if (settings.framing == u"chunked") {
        QByteArray chunks;
        for (qsizetype at = 0; at < body.size(); at += 4) {
            const QByteArray piece = body.mid(at, 4);
            chunks += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        return head + "Transfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n";
    }
    if (settings.framing == u"close")
        return head + "\r\n" + body;
    return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One line per caller on standard output, so tests and the demo can see who asked.
void logCaller(const QHostAddress &peer)
{
    std::printf("connection from %s\n", qPrintable(QHostAddress(peer.toIPv4Address()).toString()));
    std::fflush(stdout);
}

void serve(QSslSocket *socket, const EchoSettings &settings)
{
    logCaller(socket->peerAddress());
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QIODevice::readyRead, socket, [socket, request, &settings] {
        request->append(socket->readAll());
        if (request->size() > maxRequestHead) {
            socket->abort();
            return;
        }
        if (!request->contains("\r\n\r\n") || settings.silent)
            return;
        socket->write(response(settings, socket->peerAddress()));
        socket->disconnectFromHost();
    });
}

EchoSettings settingsFrom(const QCommandLineParser &parser)
{
    EchoSettings settings;
    if (parser.isSet(u"tunnel-state"_s))
        settings.tunnelState = parser.value(u"tunnel-state"_s);
    if (parser.isSet(u"body"_s))
        settings.body = parser.value(u"body"_s).toUtf8();
    if (parser.isSet(u"status"_s))
        settings.status = parser.value(u"status"_s).toInt();
    if (parser.isSet(u"redirect"_s))
        settings.redirect = parser.value(u"redirect"_s).toUtf8();
    settings.silent = parser.isSet(u"silent"_s);
    settings.framing = parser.value(u"framing"_s);
    return settings;
}

int fail(const QString &sentence)
{
    std::fprintf(stderr, "kavri-ip-echo: %s\n", qPrintable(sentence));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Answers HTTPS GET / with the caller's IPv4 address."_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"address"_s, u"IPv4 address to listen on."_s, u"address"_s, u"127.0.0.1"_s},
        {u"port"_s, u"Port to listen on (0 picks a free one)."_s, u"port"_s, u"0"_s},
        {u"cert"_s, u"Server certificate (PEM)."_s, u"file"_s, QStringLiteral(KAVRI_DEV_SERVER_CERT)},
        {u"key"_s, u"Server private key (PEM)."_s, u"file"_s, QStringLiteral(KAVRI_DEV_SERVER_KEY)},
        {u"tunnel-state"_s, u"State folder of the simulated tunnel."_s, u"folder"_s},
        {u"body"_s, u"Answer with this body instead of the caller's address."_s, u"text"_s},
        {u"status"_s, u"Answer with this status code."_s, u"code"_s},
        {u"redirect"_s, u"Answer with a redirect to this URL."_s, u"url"_s},
        {u"silent"_s, u"Accept connections but never answer."_s},
        {u"framing"_s, u"How the body is framed: length, chunked or close."_s, u"framing"_s, u"length"_s},
    });
    parser.process(app);
    const EchoSettings settings = settingsFrom(parser);
    if (!QStringList{u"length"_s, u"chunked"_s, u"close"_s}.contains(settings.framing))
        return fail(u"--framing must be length, chunked or close"_s);

    QFile certificateFile(parser.value(u"cert"_s));
    QFile keyFile(parser.value(u"key"_s));
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return fail(u"cannot read the certificate or key"_s);
    const QSslCertificate certificate(&certificateFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return fail(u"the certificate or key is not usable"_s);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer server;
    server.setSslConfiguration(tls);
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&server, &settings] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            serve(static_cast<QSslSocket *>(socket), settings);
    });
    const QHostAddress address(parser.value(u"address"_s));
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(u"--address must be an IPv4 address"_s);
    if (!server.listen(address, quint16(parser.value(u"port"_s).toUInt())))
        return fail(server.errorString());
    std::printf("listening on https://%s:%u\n", qPrintable(address.toString()), unsigned(server.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
