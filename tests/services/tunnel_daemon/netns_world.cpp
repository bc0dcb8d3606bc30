/*
 * Builds a network world for a test and measures what crosses its outside link. The constructor
 * runs the world script, reads back the values it wrote and installs counters in the internet
 * namespace; a probe zeroes those counters, sends traffic from a namespace and reads them again.
 * The counters are shared by all calls on one world, so two probes must not overlap. A failure
 * while building, resetting or reading throws by way of require().
 */
#include "netns_world.h"

#include <test_paths.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <stdexcept>

#include <unistd.h>

namespace kavri::test {

namespace {

const QString ip = QStringLiteral("/usr/sbin/ip");
const QString nft = QStringLiteral("/usr/sbin/nft");

QString worldScript()
{
    return QStringLiteral(KAVRI_SOURCE_DIR "/tools/netns-world");
}

} // namespace

QString uniqueWorldId()
{
    if (const QString chosen = qEnvironmentVariable("KAVRI_WORLD_ID"); !chosen.isEmpty())
        return chosen;
    // Process id and randomness: two test programs at once never share a world.
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    quint32 seed = quint32(::getpid()) ^ QRandomGenerator::system()->generate();
    // Six digits in base 36, lowest first: a seed of 37 leaves 1, then 1, then zeros, which gives
    // "bbaaaa".
    for (int i = 0; i < 6; ++i, seed /= 36)
        id += QChar::fromLatin1(digits[seed % 36]);
    return id;
}

QMap<QString, QString> readEnvironmentFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QMap<QString, QString> values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Splits at the first '=', so A=b=c stores "b=c" under A. Lines without '=' or with
        // nothing before it are skipped, as is the empty piece after the last newline; a repeated
        // key keeps its last value.
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return values;
}

namespace {

void require(const ChildResult &result, const QString &what)
{
    // Not started, out of time and a nonzero exit code are one kind of failure here, and the
    // message carries what the program printed, errors first.
    if (!result.started || result.timedOut || result.exitCode != 0)
        throw std::runtime_error(
            (what + QStringLiteral(": ") + QString::fromUtf8(result.standardError + result.standardOutput))
                .toStdString());
}

} // namespace

QString NetnsWorld::missingPrerequisite()
{
    if (::geteuid() != 0)
        return QStringLiteral("the namespace world needs root");
    if (!QFileInfo::exists(QStringLiteral("/dev/net/tun")))
        return QStringLiteral("the namespace world needs /dev/net/tun");
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/wireguard-go")) || !QFileInfo::exists(nft))
        return QStringLiteral("the namespace world needs wireguard-go and nftables");
    return {};
}

NetnsWorld::NetnsWorld() : m_id(uniqueWorldId())
{
    require(runChild(worldScript(), {QStringLiteral("up"), m_id, m_folder.path()}),
            QStringLiteral("building the world"));
    m_values = readEnvironmentFile(m_folder.filePath(QStringLiteral("world.env")));
    const QByteArray counting = R"(table netdev leakcount {
  counter wireguard {}
  counter bypass {}
  counter leak4 {}
  counter leak6 {}
  counter dns {}
  chain in {
    type filter hook ingress device "lan0" priority -500; policy accept;
    meta l4proto { tcp, udp } th dport 53 counter name dns
    meta protocol ip ip daddr . udp dport { 198.51.100.2 . 51820, 198.51.100.3 . 51821 } counter name wireguard accept
    meta protocol ip ip daddr 198.51.100.128/25 counter name bypass accept
    meta protocol ip counter name leak4 accept
    meta protocol ip6 counter name leak6 accept
  }
}
)";
    require(runIn(QStringLiteral("internet"), nft, {QStringLiteral("-f"), QStringLiteral("-")}, counting),
            QStringLiteral("installing the counters"));
}

NetnsWorld::~NetnsWorld()
{
    // The result goes unread: throwing from a destructor would end the program.
    runChild(worldScript(), {QStringLiteral("down"), m_id});
}

QString NetnsWorld::namespaceName(const QString &space) const
{
    // Just the first letter of the space goes in: "client" in world abc123 becomes kvabc123c. A
    // new space therefore needs a first letter of its own.
    return QStringLiteral("kv%1%2").arg(m_id, space.left(1));
}

QStringList NetnsWorld::inNamespace(const QString &space, const QString &program, const QStringList &arguments) const
{
    return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), namespaceName(space), program} + arguments;
}

ChildResult NetnsWorld::runIn(const QString &space, const QString &program, const QStringList &arguments,
                              const QByteArray &input) const
{
    return runChild(ip, inNamespace(space, program, arguments), input);
}

LinkCounts NetnsWorld::probe(const QString &leakProbe, const QStringList &targets, const QByteArray &marker,
                             int *answered, const QString &from) const
{
    // Without this the result would include packets from before the probe.
    resetCounts();
    const QStringList addresses = targets.isEmpty()
        ? QStringList{value(QStringLiteral("INTERNET_ADDRESS")), value(QStringLiteral("LAN_ADDRESS"))}
        : targets;
    const ChildResult result = runIn(from, leakProbe,
                                     QStringList{QStringLiteral("--marker"), QString::fromUtf8(marker),
                                                 QStringLiteral("--link"), QStringLiteral("lan0")} +
                                         addresses);
    if (answered) {
        // Output that is not a JSON object parses to an empty one, and both numbers then read as
        // 0.
        const QJsonObject summary = QJsonDocument::fromJson(result.standardOutput).object();
        *answered = summary.value(u"tcp").toInt() + summary.value(u"icmp").toInt();
    }
    return counts();
}

LinkCounts NetnsWorld::counts() const
{
    const ChildResult listed = runIn(QStringLiteral("internet"), nft,
                                     {QStringLiteral("-j"), QStringLiteral("list"), QStringLiteral("counters"),
                                      QStringLiteral("table"), QStringLiteral("netdev"), QStringLiteral("leakcount")});
    require(listed, QStringLiteral("reading the counters"));
    LinkCounts counts;
    const QJsonArray entries = QJsonDocument::fromJson(listed.standardOutput).object().value(u"nftables").toArray();
    // The array also holds entries that are not counters; they give an empty name here, match
    // nothing and are passed over.
    for (const QJsonValue &entry : entries) {
        const QJsonObject counter = entry.toObject().value(u"counter").toObject();
        const QString name = counter.value(u"name").toString();
        const qint64 packets = counter.value(u"packets").toInteger();
        if (name == u"wireguard")
            counts.wireguard = packets;
        else if (name == u"bypass")
            counts.bypass = packets;
        else if (name == u"leak4")
            counts.leak4 = packets;
        else if (name == u"leak6")
            counts.leak6 = packets;
        else if (name == u"dns")
            counts.dns = packets;
    }
    return counts;
}

void NetnsWorld::resetCounts() const
{
    require(runIn(QStringLiteral("internet"), nft,
                  {QStringLiteral("reset"), QStringLiteral("counters"), QStringLiteral("table"),
                   QStringLiteral("netdev"), QStringLiteral("leakcount")}),
            QStringLiteral("resetting the counters"));
}

} // namespace kavri::test
