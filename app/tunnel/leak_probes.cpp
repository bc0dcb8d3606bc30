/*
 * Gathers the observations for a leak check without judging them. One probe asks an echo service
 * over IPv6 which address it sees. The other looks up a fresh random name at a resolver, then asks
 * the echo service from the tunnel address who resolved it. An IPv6 host that cannot be connected
 * to and a name that was never seen are results, not errors; an unreadable answer is a
 * FormatError.
 */
#include "tunnel/leak_probes.h"

#include "core/async/deadline.h"
#include "core/errors.h"
#include "protocol/dns_message.h"
#include "protocol/ipv4.h"
#include "tunnel/egress_check.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

const QString unreadableEcho = u"The echo service gave an answer the leak check cannot read."_s;

// The trimmed lines of a body of UTF-8 text, or none.
std::optional<QStringList> bodyLines(const HttpsResponse &response)
{
    const std::optional<QString> text = response.bodyText();
    if (!text)
        return std::nullopt;
    // Blank lines are dropped, so an empty body gives an empty list, not none. Callers must test
    // for both.
    QStringList lines;
    for (const QString &line : text->split(u'\n')) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

bool isAddress(const QString &text)
{
    return !QHostAddress(text).isNull();
}

// Sixteen random letters and digits: a name no resolver has cached.
QString oneTimeLabel()
{
    // bounded(36) yields 0 to 35, which never picks the terminating null. With the leading "k" the
    // label has 17 characters.
    static const char16_t digits[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    QString label = u"k"_s;
    for (int i = 0; i < 16; ++i)
        label += QChar(digits[QRandomGenerator::system()->bounded(36)]);
    return label;
}

// A resolver set in the options wins, and a malformed one is an error rather than a reason to fall
// back to the file. Of the file only the first 64 KiB are read.
Nameserver resolverOf(const LeakProbeOptions &options)
{
    if (!options.resolver.isEmpty()) {
        if (const auto chosen = parseNameserver(options.resolver))
            return *chosen;
        throw std::invalid_argument("the leak check's resolver is not address:port");
    }
    QFile file(options.resolverFile);
    const std::optional<Nameserver> first =
        file.open(QIODevice::ReadOnly) ? firstNameserver(file.read(64 * 1024)) : std::nullopt;
    if (!first)
        throw SocketError(u"No name server is set in %1."_s.arg(options.resolverFile));
    return *first;
}

// One lookup of `name`, asked again once halfway through the limit as a resolver's client does.
QCoro::Task<> lookUp(Clock &clock, Nameserver server, QString name, milliseconds limit)
{
    const quint16 id = quint16(QRandomGenerator::system()->bounded(1 << 16));
    const QByteArray query = dns::query(id, name);
    QUdpSocket socket;
    Wakeup news;
    QObject::connect(&socket, &QUdpSocket::readyRead, [&news] { news.notify(); });
    QObject::connect(&socket, &QUdpSocket::errorOccurred, [&news] { news.notify(); });
    const QString where = u"%1 port %2"_s.arg(server.address.toString()).arg(server.port);
    // With a limit of 4 s the query is sent again at 2 s and given up at 4 s. Both copies carry
    // the same id, so an answer to either one counts.
    const Deadline resend(clock, limit / 2, news);
    const Deadline giveUp(clock, limit, news);
    bool resent = false;
    if (socket.writeDatagram(query, server.address, server.port) < 0)
        throw SocketError(u"The test name could not be sent to %1: %2"_s.arg(where, socket.errorString()));
    for (;;) {
        // Waiting datagrams are read before the limits are tested, so an answer that arrives along
        // with the expiry is still used.
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            const std::optional<dns::Reply> reply = dns::parseReply(datagram.data());
            // A datagram that does not parse, has another id or comes from another port is
            // skipped, and the wait goes on.
            if (!reply || reply->id != id || datagram.senderPort() != server.port)
                continue;
            // An error code or an empty answer ends the lookup at once; waiting longer would not
            // change it.
            if (reply->rcode != quint8(dns::Rcode::NoError) || reply->answers == 0)
                throw SocketError(u"%1 found no address for the test name."_s.arg(where));
            co_return;
        }
        if (giveUp.expired())
            throw TimeoutError(u"%1 did not answer the lookup of the test name."_s.arg(where));
        // The deadline stays expired, so without the flag each later wakeup would send the query
        // again.
        if (resend.expired() && !resent) {
            resent = true;
            socket.writeDatagram(query, server.address, server.port);
        }
        co_await news;
    }
}

} // namespace

std::optional<Nameserver> parseNameserver(const QString &text)
{
    const std::optional<Ipv4Endpoint> endpoint = parseIpv4Endpoint(text);
    if (!endpoint)
        return std::nullopt;
    return Nameserver{QHostAddress(endpoint->address), endpoint->port};
}

std::optional<Nameserver> firstNameserver(const QByteArray &resolverFile)
{
    for (const QByteArray &line : resolverFile.split('\n')) {
        // simplified() turns tabs and runs of spaces into single spaces, so the split gives clean
        // words. A line whose address does not parse is passed over for the next one.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words.at(0) == "nameserver") {
            const QHostAddress address(QString::fromLatin1(words.at(1)));
            if (!address.isNull())
                return Nameserver{address};
        }
    }
    return std::nullopt;
}

QStringList localIpv6Addresses()
{
    return interfaceAddresses(QAbstractSocket::IPv6Protocol, Loopback::included);
}

QCoro::Task<Ipv6Probe> probeIpv6(Clock &clock, LeakProbeOptions options, EgressLimits limits)
{
    Ipv6Probe probe;
    probe.ownAddresses = options.ownIpv6Addresses();
    HttpsGetRoute route;
    route.protocol = QAbstractSocket::IPv6Protocol;
    HttpsResponse response;
    try {
        // No source address is set, so the request takes whatever IPv6 route the system offers.
        response = co_await httpsGet(clock, options.echoHost6, std::move(route), limits);
    } catch (const UnreachableError &) {
        co_return probe;
    }
    const std::optional<QStringList> lines = bodyLines(response);
    if (!response.wellFormed || response.status != 200 || !lines || lines->size() != 1 || !isAddress(lines->first()))
        throw FormatError(unreadableEcho);
    probe.seen = lines->first();
    co_return probe;
}

QCoro::Task<DnsProbe> probeDns(Clock &clock, QString echoHost, QString tunnelAddress, LeakProbeOptions options,
                               EgressLimits limits)
{
    DnsProbe probe{oneTimeLabel() + u'.' + options.testDomain, {}};
    const Nameserver resolver = resolverOf(options);
    // The lookup must finish before the echo service is asked, or the service might not have seen
    // the name yet. Its socket is not bound to the tunnel address and follows the system's routes.
    co_await lookUp(clock, resolver, probe.name, options.lookupLimit);
    HttpsGetRoute route;
    // The route's path must already be encoded. Percent-encoding leaves only ASCII, so fromLatin1
    // loses nothing.
    route.path = u"/resolved?name="_s + QString::fromLatin1(QUrl::toPercentEncoding(probe.name));
    route.sourceAddress = tunnelAddress;
    const HttpsResponse response = co_await httpsGet(clock, echoHost, std::move(route), limits);
    if (response.wellFormed && response.status == 404)
        co_return probe; // the lookup never reached the test domain's name server
    const std::optional<QStringList> lines = bodyLines(response);
    // The empty list needs its own test, because all_of is true for an empty range.
    if (!response.wellFormed || response.status != 200 || !lines || lines->isEmpty() ||
        !std::all_of(lines->begin(), lines->end(), isAddress))
        throw FormatError(unreadableEcho);
    probe.resolvers = *lines;
    co_return probe;
}

} // namespace kavri
