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
#include "devserver/http_server.h"
#include "devserver/server_tls.h"
#include "tunnel_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kavri::world;

namespace {

struct EchoSettings
{
    std::optional<QString> tunnelState;
    std::optional<QByteArray> body;
    int status = 200;
    std::optional<QByteArray> redirect;
    bool silent = false;
    QString framing = u"length"_s;
};

// The address the caller leaves the simulated world with.
QByteArray exitAddress(const EchoSettings &settings, const QHostAddress &peer)
{
    const QString caller = peer.toString();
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

std::optional<kavri::HttpResponse> response(const EchoSettings &settings, const kavri::HttpRequest &request)
{
    using Framing = kavri::HttpResponse::Framing;
    if (settings.silent)
        return std::nullopt;
    kavri::HttpResponse answer;
    if (settings.redirect) {
        answer.status = 302;
        answer.addHeader("Location", *settings.redirect);
        return answer;
    }
    answer.status = settings.status;
    answer.addHeader("Content-Type", "text/plain");
    answer.body = settings.body.value_or(exitAddress(settings, request.peer) + '\n');
    answer.framing = settings.framing == u"chunked" ? Framing::Chunked
        : settings.framing == u"close"              ? Framing::UntilClose
                                                    : Framing::Length;
    return answer;
}

// One line per caller on standard output, so tests and the demo can see who asked.
void logCaller(const QHostAddress &peer)
{
    std::printf("connection from %s\n", qPrintable(peer.toString()));
    std::fflush(stdout);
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
        {u"tunnel-state"_s, u"State folder of the simulated tunnel."_s, u"folder"_s},
        {u"body"_s, u"Answer with this body instead of the caller's address."_s, u"text"_s},
        {u"status"_s, u"Answer with this status code."_s, u"code"_s},
        {u"redirect"_s, u"Answer with a redirect to this URL."_s, u"url"_s},
        {u"silent"_s, u"Accept connections but never answer."_s},
        {u"framing"_s, u"How the body is framed: length, chunked or close."_s, u"framing"_s, u"length"_s},
    });
    parser.addOptions(kavri::serverTlsOptions());
    parser.process(app);
    const EchoSettings settings = settingsFrom(parser);
    if (!QStringList{u"length"_s, u"chunked"_s, u"close"_s}.contains(settings.framing))
        return fail(u"--framing must be length, chunked or close"_s);

    QSslConfiguration tls;
    try {
        tls = kavri::serverTlsFrom(parser);
    } catch (const std::runtime_error &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    kavri::HttpServer server(tls,
                             [&settings](const kavri::HttpRequest &request) { return response(settings, request); });
    QObject::connect(&server, &kavri::HttpServer::connected, &logCaller);
    const QHostAddress address(parser.value(u"address"_s));
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(u"--address must be an IPv4 address"_s);
    if (!server.listen(address, quint16(parser.value(u"port"_s).toUInt())))
        return fail(server.errorString());
    std::printf("listening on https://%s:%u\n", qPrintable(address.toString()), unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}
