// kavri-account-service: the development account service. HTTPS JSON on loopback with the
// development certificate; sign-in codes are written to the console.

#include "account_service.h"
#include "devserver/http_server.h"
#include "devserver/server_tls.h"
#include "gateway_peers.h"
#include "protocol/ipv4.h"
#include "protocol/wireguard_key.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kavri;
using namespace kavri::service;

namespace {

// Ends the program with status 2. Being [[noreturn]], it lets callers go without a return or an
// else after it. std::exit() does not unwind the stack, so the destructors of main()'s locals do
// not run.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "kavri-account-service: %s\n", message.toUtf8().constData());
    std::exit(2);
}

// Turns a std::runtime_error from the TLS options into a plain message and an exit; exceptions of
// other types pass through.
QSslConfiguration tlsFrom(const QCommandLineParser &parser)
{
    try {
        return serverTlsFrom(parser);
    } catch (const std::runtime_error &error) {
        fail(QString::fromUtf8(error.what()));
    }
}

// Meant for options with a default, since an empty value fails the conversion just as "5s" or a
// number too large for int does. min itself is allowed: with 0, "0" passes and "-1" ends the
// program.
int number(const QCommandLineParser &parser, const QString &name, int min)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < min)
        fail(u"--%1 must be a whole number of at least %2"_s.arg(name).arg(min));
    return value;
}

// The values of a repeatable "REGION=VALUE" option, by region; each region must be a built-in
// gateway and each value pass `valid`.
QMap<QString, QString> perRegion(const QCommandLineParser &parser, const QString &name, bool (*valid)(QStringView))
{
    QMap<QString, QString> values;
    const QStringList regions = AccountWorld::gatewayIds();
    for (const QString &entry : parser.values(name)) {
        // Splits at the first '=', so a value may hold more of them, as the padding of a base64
        // key does: "r=abc=" gives "r" and "abc=".
        const qsizetype equals = entry.indexOf(u'=');
        const QString region = entry.left(equals);
        // A missing '=' needs its own test, because left(-1) returns the whole text and a bare
        // region name would pass as a region.
        if (equals < 0 || !regions.contains(region))
            fail(u"--%1 takes REGION=VALUE with REGION one of %2"_s.arg(name, regions.join(u", "_s)));
        if (!valid(entry.mid(equals + 1)))
            fail(u"--%1 has a malformed value for %2"_s.arg(name, region));
        // A region given twice keeps its last value.
        values.insert(region, entry.mid(equals + 1));
    }
    return values;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Development account service for Kavri VPN."_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"port"_s, u"Port to listen on (0 picks a free one)."_s, u"port"_s, u"47443"_s},
        {u"state"_s, u"Folder that keeps accounts, sessions and devices between runs."_s, u"dir"_s},
        {u"tunnel-address"_s, u"Address that assignments give this device in the tunnel."_s, u"address"_s,
         u"127.77.0.2"_s},
        {u"dns"_s, u"DNS server that assignments name (none by default)."_s, u"address"_s},
        {u"assignment-polls"_s, u"How many times an assignment answers \"pending\" before it is authorized."_s, u"n"_s,
         u"1"_s},
        {u"no-switch"_s, u"Do not offer switching a running connection."_s},
        {u"device-limit"_s, u"Registered devices allowed per account."_s, u"n"_s, u"5"_s},
        {u"renew-after"_s, u"Seconds after which a session gets a new cookie."_s, u"seconds"_s, u"3600"_s},
        {u"dev-controls"_s, u"Serve the development controls under /dev/."_s},
        {u"gateway-endpoint"_s, u"WireGuard endpoint of a region's gateway (repeatable)."_s, u"region=address:port"_s},
        {u"gateway-public-key"_s, u"WireGuard public key of a region's gateway (repeatable)."_s, u"region=key"_s},
        {u"gateway-tunnel-address"_s, u"Address that assignments to a region's gateway give (repeatable)."_s,
         u"region=address"_s},
        {u"gateway-interface"_s,
         u"A region's real gateway as a WireGuard interface in a network namespace; every registered device "
         "becomes its peer (repeatable; needs root)."_s,
         u"region=netns/interface"_s},
        {u"peers-file"_s, u"File rewritten with a WireGuard [Peer] section per registered device."_s, u"file"_s},
        {u"tunnel-state"_s, u"State folder of the simulated tunnel, whose bytes count as usage."_s, u"dir"_s},
    });
    parser.addOptions(serverTlsOptions());
    // Exits by itself on --help and on unknown options, so every option, the TLS ones included,
    // must be added before this call.
    parser.process(app);

    ServiceOptions options;
    options.stateDir = parser.value(u"state"_s);
    options.tunnelAddress = parser.value(u"tunnel-address"_s);
    options.dns = parser.value(u"dns"_s);
    options.assignmentPolls = number(parser, u"assignment-polls"_s, 0);
    options.switchSupported = !parser.isSet(u"no-switch"_s);
    options.deviceLimit = number(parser, u"device-limit"_s, 0);
    options.renewAfterSeconds = number(parser, u"renew-after"_s, 0);
    options.devControls = parser.isSet(u"dev-controls"_s);
    options.gatewayEndpoints =
        perRegion(parser, u"gateway-endpoint"_s, [](QStringView text) { return parseIpv4Endpoint(text).has_value(); });
    options.gatewayPublicKeys = perRegion(parser, u"gateway-public-key"_s, isWireGuardKey);
    options.gatewayTunnelAddresses = perRegion(parser, u"gateway-tunnel-address"_s,
                                               [](QStringView text) { return parseIpv4Address(text).has_value(); });
    options.gatewayInterfaces = perRegion(parser, u"gateway-interface"_s, [](QStringView text) {
        // Requires a name on both sides of the first slash. A second slash lands in the interface
        // part, where the name check refuses it: "a/b/c" is tested as "a" and "b/c".
        const qsizetype slash = text.indexOf(u'/');
        return slash > 0 && isGatewayInterfaceName(text.left(slash)) && isGatewayInterfaceName(text.mid(slash + 1));
    });
    options.peersFile = parser.value(u"peers-file"_s);
    options.tunnelStateDir = parser.value(u"tunnel-state"_s);
    const int port = number(parser, u"port"_s, 0);
    // Checked before the cast to quint16 below, which would wrap 70000 to 4464.
    if (port > 65535)
        fail(u"--port must be at most 65535"_s);

    // The service needs the server's connection count and the server needs the service as its
    // handler. The service therefore gets a lambda that reads this pointer when called and answers
    // 0 until the server exists. http is declared after service and so destroyed first, which
    // keeps the handler's reference valid for as long as the server lives.
    HttpServer *server = nullptr;
    AccountService service(options, [&server] { return server ? server->heldConnections() : 0; });
    HttpServer http(tlsFrom(parser), [&service](const HttpRequest &request) { return service.handle(request); });
    server = &http;
    if (!http.listen(QHostAddress::LocalHost, quint16(port)))
        fail(u"cannot listen on port %1: %2"_s.arg(port).arg(http.errorString()));
    // Prints the port the server reports, not the option, since with 0 the number is known only
    // after listening.
    std::printf("listening on https://127.0.0.1:%u\n", unsigned(http.port()));
    // Output to a pipe is normally buffered in blocks, so without the flush a program waiting for
    // this line might not see it while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
