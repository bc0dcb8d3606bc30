// The development IP echo service: HTTPS GET / answers the caller's IPv4 address as plain text.
// A caller whose address is the tunnel address of the simulated tunnel while it is up (the state
// folder given by --tunnel-state) is answered with the gateway's address instead, as a real exit
// through the gateway would show.
//
// With --address6 it answers on an IPv6 address too; the simulated tunnel, which carries no IPv6,
// blocks it: that listener is closed while the tunnel is up. With --dns-domain it is the name
// server of that domain and records who asked for each name; GET /resolved?name=NAME lists them,
// one address a line (404 when nobody asked). While the simulated tunnel is up with a profile that
// names DNS servers, this machine's lookups went through the tunnel and count as the gateway's.
//
// Prints "listening on https://ADDRESS:PORT" when ready (then "listening on https://[ADDRESS6]:PORT"
// and "dns on ADDRESS:PORT" for the others) and "connection from ADDRESS" for every caller.
//
// Faults, chosen by option: --body TEXT (another address, or a body that is no address),
// --status CODE, --redirect URL, --silent (accepts, never answers); --framing
// length|chunked|close picks how the body is framed.
#include "devserver/http_server.h"
#include "devserver/server_tls.h"
#include "dns_recorder.h"
#include "protocol/dns_message.h"
#include "tunnel_state_watch.h"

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

// The simulated tunnel's state; without a state folder, a world without a tunnel.
const TunnelState &simulatedTunnel(const TunnelStateWatch *tunnel)
{
    static const TunnelState none;
    return tunnel ? tunnel->state() : none;
}

// The address the caller leaves the simulated world with.
QByteArray exitAddress(const TunnelStateWatch *tunnel, const QHostAddress &peer)
{
    const QString caller = peer.toString();
    const TunnelState &state = simulatedTunnel(tunnel);
    if (state.up && state.profile && state.profile->address == caller)
        return state.profile->endpointHost.toUtf8();
    return caller.toUtf8();
}

// The resolver a lookup from `sender` came from in the simulated world.
QString dnsAsker(const TunnelStateWatch *tunnel, const QHostAddress &sender)
{
    const TunnelState &state = simulatedTunnel(tunnel);
    if (state.up && state.profile && !state.profile->dns.isEmpty())
        return state.profile->endpointHost;
    return kavri::ipv4Form(sender).toString();
}

kavri::HttpResponse resolvers(const DnsRecorder *recorder, const kavri::HttpRequest &request)
{
    if (!recorder)
        return kavri::HttpResponse::error(404, u"This echo service records no lookups."_s);
    const QString name = request.query.queryItemValue(u"name"_s);
    if (!kavri::dns::isHostName(name))
        return kavri::HttpResponse::error(400, u"Name a host name."_s);
    const QStringList askers = recorder->askersOf(name);
    if (askers.isEmpty())
        return kavri::HttpResponse::error(404, u"Nobody asked for this name."_s);
    kavri::HttpResponse answer;
    answer.addHeader("Content-Type", "text/plain");
    answer.body = askers.join(u'\n').toUtf8() + '\n';
    return answer;
}

std::optional<kavri::HttpResponse> response(const EchoSettings &settings, const TunnelStateWatch *tunnel,
                                            const DnsRecorder *recorder, const kavri::HttpRequest &request)
{
    using Framing = kavri::HttpResponse::Framing;
    if (settings.silent)
        return std::nullopt;
    if (request.path == u"/resolved")
        return resolvers(recorder, request);
    kavri::HttpResponse answer;
    if (settings.redirect) {
        answer.status = 302;
        answer.addHeader("Location", *settings.redirect);
        return answer;
    }
    answer.status = settings.status;
    answer.addHeader("Content-Type", "text/plain");
    answer.body = settings.body.value_or(exitAddress(tunnel, request.peer) + '\n');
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

void announce(const QString &what)
{
    std::printf("%s\n", qPrintable(what));
    std::fflush(stdout);
}

quint16 portOption(const QCommandLineParser &parser, const QString &name)
{
    return quint16(parser.value(name).toUInt());
}

// Keeps the IPv6 listener closed while the simulated tunnel is up, as a tunnel that carries no
// IPv6 blocks it, and open again at the same port once it is down.
void blockIpv6WhileTunnelUp(const TunnelStateWatch &tunnel, kavri::HttpServer &server, QHostAddress address,
                            quint16 port)
{
    const auto follow = [&tunnel, &server, address, port] {
        const bool up = tunnel.state().up;
        if (up && server.isListening())
            server.close();
        else if (!up && !server.isListening() && !server.listen(address, port))
            std::fprintf(stderr, "kavri-ip-echo: cannot listen on [%s]:%u again\n", qPrintable(address.toString()),
                         unsigned(port));
    };
    QObject::connect(&tunnel, &TunnelStateWatch::changed, &server, follow);
    follow();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Answers HTTPS GET / with the caller's address, and records name lookups."_s);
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
        {u"address6"_s, u"IPv6 address to answer on as well."_s, u"address"_s},
        {u"port6"_s, u"Port on the IPv6 address (0 picks a free one)."_s, u"port"_s, u"0"_s},
        {u"dns-domain"_s, u"Serve this domain's names over UDP and record who asked."_s, u"domain"_s},
        {u"dns-address"_s, u"IPv4 address of the name server (default: --address)."_s, u"address"_s},
        {u"dns-port"_s, u"Port of the name server (0 picks a free one)."_s, u"port"_s, u"0"_s},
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
    const QHostAddress address(parser.value(u"address"_s));
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(u"--address must be an IPv4 address"_s);
    const QHostAddress address6(parser.value(u"address6"_s));
    if (parser.isSet(u"address6"_s) && address6.protocol() != QAbstractSocket::IPv6Protocol)
        return fail(u"--address6 must be an IPv6 address"_s);
    const QHostAddress dnsAddress(parser.isSet(u"dns-address"_s) ? parser.value(u"dns-address"_s) : address.toString());
    if (dnsAddress.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(u"--dns-address must be an IPv4 address"_s);
    const QString domain = parser.value(u"dns-domain"_s).toLower();
    if (parser.isSet(u"dns-domain"_s) && !kavri::dns::isHostName(domain))
        return fail(u"--dns-domain must be a domain name"_s);

    // Made before the listeners, so that its notice of a change comes ahead of theirs when both wait.
    std::optional<TunnelStateWatch> tunnelWatch;
    if (settings.tunnelState)
        tunnelWatch.emplace(*settings.tunnelState);
    const TunnelStateWatch *tunnel = tunnelWatch ? &*tunnelWatch : nullptr;
    std::optional<DnsRecorder> recorder;
    if (!domain.isEmpty())
        recorder.emplace(domain, address.toIPv4Address(),
                         [tunnel](const QHostAddress &sender) { return dnsAsker(tunnel, sender); });
    const DnsRecorder *lookups = recorder ? &*recorder : nullptr;
    const auto handler = [&settings, tunnel, lookups](const kavri::HttpRequest &request) {
        return response(settings, tunnel, lookups, request);
    };
    kavri::HttpServer server(tls, handler);
    kavri::HttpServer server6(tls, handler);
    for (kavri::HttpServer *each : {&server, &server6})
        QObject::connect(each, &kavri::HttpServer::connected, &logCaller);
    if (!server.listen(address, portOption(parser, u"port"_s)))
        return fail(server.errorString());
    announce(u"listening on https://%1:%2"_s.arg(address.toString()).arg(server.port()));
    if (!address6.isNull()) {
        if (!server6.listen(address6, portOption(parser, u"port6"_s)))
            return fail(server6.errorString());
        const quint16 port6 = server6.port();
        announce(u"listening on https://[%1]:%2"_s.arg(address6.toString()).arg(port6));
        if (tunnel)
            blockIpv6WhileTunnelUp(*tunnel, server6, address6, port6);
    }
    if (recorder) {
        if (!recorder->listen(dnsAddress, portOption(parser, u"dns-port"_s)))
            return fail(recorder->errorString());
        announce(u"dns on %1:%2"_s.arg(dnsAddress.toString()).arg(recorder->port()));
    }
    return app.exec();
}
