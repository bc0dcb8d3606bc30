// What the generated rules do, not how they read: each policy is loaded into a network namespace
// of its own, listed back with `nft -j`, and packets are run through the listed chains.
#include <firewall_ruleset.h>

#include <child_process.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <unistd.h>

using namespace kavri;
using namespace kavri::tunneld;
using kavri::test::ChildResult;
using kavri::test::runChild;

namespace {

// Naming a table creates it if it is absent, so the delete after it succeeds in a fresh namespace
// as well as over older rules. Without the first step, deleting a missing table would fail the
// whole load.
const QByteArray replaceTables = "table inet kavri\ndelete table inet kavri\ntable arp kavri\ndelete table arp kavri\n";

// The parts of a packet that the rules can ask about. The defaults describe an unmarked IPv4 TCP
// packet to port 443 leaving this host; a test changes only what matters to its row.
struct Packet
{
    QString hook = QStringLiteral("output");
    QString oif;
    QString iif;
    // Changes the family seen by the rules and hides the IPv4 header from them; the address fields
    // stay IPv4 text.
    bool ipv6 = false;
    QString l4proto = QStringLiteral("tcp");
    QString daddr;
    QString saddr = QStringLiteral("192.0.2.2");
    int dport = 443;
    qint64 mark = 0;
    bool reply = false;
};

// Turns the policy part of a row's name into the policy itself, so the strings here and in the
// data table must agree exactly. A name that does not start with "connected" leaves the tunnel
// interface, its address, the endpoint and the resolvers at their defaults.
FirewallPolicy policyNamed(const QString &name)
{
    FirewallPolicy policy;
    policy.firewallMark = 0x4b56;
    policy.bypassNetworks = {*parseIpv4Network(QStringLiteral("198.51.100.128/25"))};
    policy.killSwitch = name != u"connected, kill switch off";
    if (name.startsWith(u"connected")) {
        policy.tunnelInterface = QStringLiteral("kavri0");
        policy.tunnelAddress = *parseIpv4Address(QStringLiteral("192.0.2.130"));
        policy.endpoint = TunnelEndpoint{*parseIpv4Address(QStringLiteral("198.51.100.2")), 51820};
        policy.dnsServers = {*parseIpv4Address(QStringLiteral("192.0.2.129"))};
    }
    return policy;
}

// The rule set as the kernel holds it, read back from a namespace of its own.
QJsonArray loaded(const FirewallPolicy &policy)
{
    // The shell and both nft calls share one new network namespace, which goes away with them, so
    // the host's own rules are neither read nor changed. The listing runs only if the load
    // succeeded.
    const ChildResult result = runChild(QStringLiteral("/usr/bin/unshare"),
                                        {QStringLiteral("--net"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                         QStringLiteral("/usr/sbin/nft -f - && /usr/sbin/nft -j list ruleset")},
                                        firewallRuleset(policy));
    // An exception carries nft's own message out of this helper, since the QTest check macros
    // cannot be used in a function that returns a value.
    if (result.exitCode != 0)
        throw std::runtime_error("nft refused the rules: " + result.standardError.toStdString());
    return QJsonDocument::fromJson(result.standardOutput).object().value(u"nftables").toArray();
}

// Tells whether an address is covered by an element in nft's JSON form: a single address is a
// plain string, a network is an object with a prefix made of addr and len.
bool inNetwork(const QJsonValue &element, quint32 address)
{
    if (element.isString())
        return QHostAddress(element.toString()).toIPv4Address() == address;
    const QJsonObject prefix = element.toObject().value(u"prefix").toObject();
    const int length = prefix.value(u"len").toInt();
    const quint32 mask = length == 0 ? 0 : ~quint32(0) << (32 - length);
    return (QHostAddress(prefix.value(u"addr").toString()).toIPv4Address() & mask) == (address & mask);
}

// A small model of how the kernel walks a rule set. The constructor sorts nft's flat listing into
// sets, chains and rules; verdict() picks the chains for a packet, chainVerdict() walks the rules
// of one chain, and matches() tests one condition.
class Evaluator
{
public:
    explicit Evaluator(const QJsonArray &entries)
    {
        // Rules are appended as listed, which keeps their order within a chain. That order
        // matters, because the first rule to reach a verdict decides.
        for (const QJsonValue &entry : entries) {
            const QJsonObject object = entry.toObject();
            if (object.contains(u"set"))
                m_sets.insert(object.value(u"set").toObject().value(u"name").toString(),
                              object.value(u"set").toObject().value(u"elem").toArray());
            else if (object.contains(u"chain"))
                m_chains.append(object.value(u"chain").toObject());
            else if (object.contains(u"rule"))
                m_rules.append(object.value(u"rule").toObject());
        }
    }

    bool hasTables() const { return !m_chains.isEmpty(); }

    // "accept" or "drop", after every filter chain of the packet's hook in this rule set.
    QString verdict(const Packet &packet) const
    {
        for (const QJsonObject &chain : m_chains) {
            if (chain.value(u"hook").toString() != packet.hook || chain.value(u"type").toString() != u"filter" ||
                chain.value(u"family").toString() != u"inet")
                continue;
            // A drop is final, but an accept ends only the chain it stands in. The packet
            // therefore has to get through every chain on its hook, and later chains are still
            // asked after an accept.
            if (chainVerdict(chain.value(u"name").toString(), packet) == u"drop")
                return QStringLiteral("drop");
        }
        return QStringLiteral("accept");
    }

private:
    // Goes through the rules of one chain in order. Within a rule the expressions run from left to
    // right, and the first match that fails abandons the rule for the next one.
    QString chainVerdict(const QString &chain, const Packet &packet) const
    {
        for (const QJsonObject &rule : m_rules) {
            if (rule.value(u"chain").toString() != chain || rule.value(u"family").toString() != u"inet")
                continue;
            bool matched = true;
            for (const QJsonValue &expression : rule.value(u"expr").toArray()) {
                const QJsonObject object = expression.toObject();
                if (object.contains(u"match")) {
                    matched = matches(object.value(u"match").toObject(), packet);
                    if (!matched)
                        break;
                } else if (object.contains(u"accept") || object.contains(u"drop")) {
                    // Reached only when every match before it in the rule held.
                    return object.contains(u"accept") ? QStringLiteral("accept") : QStringLiteral("drop");
                } else if (!object.contains(u"counter")) {
                    // Counters do not affect the verdict and are passed over. Other unknown
                    // expressions stop the test, because ignoring a condition could make a rule
                    // seem to match more packets than it does.
                    throw std::runtime_error("an expression this test does not know: " +
                                             QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
                }
            }
        }
        // A packet that no rule decides is accepted here, so an expected "drop" can come only from
        // an explicit drop rule.
        return QStringLiteral("accept");
    }

    // Compares what the left side reads from the packet with the right side. Most branches only
    // set equal, and the operator is applied once at the end; the early returns have settled the
    // operator themselves.
    bool matches(const QJsonObject &match, const Packet &packet) const
    {
        const QJsonObject left = match.value(u"left").toObject();
        const QJsonValue right = match.value(u"right");
        const QString op = match.value(u"op").toString();
        bool equal = false;
        if (left.contains(u"meta")) {
            const QString key = left.value(u"meta").toObject().value(u"key").toString();
            QJsonValue value;
            // Marks are numbers, unlike the other meta keys. With != against 0x4b56, an unmarked
            // packet gives false == false, so the condition holds.
            if (key == u"mark")
                return (right.toInteger() == packet.mark) == (op != u"!=");
            if (key == u"oifname")
                value = packet.oif;
            else if (key == u"iifname")
                value = packet.iif;
            else if (key == u"nfproto")
                value = packet.ipv6 ? QStringLiteral("ipv6") : QStringLiteral("ipv4");
            else if (key == u"l4proto")
                value = packet.l4proto;
            else
                throw std::runtime_error("an unknown meta key");
            // An anonymous set, such as a list of protocols, arrives as an object with a set
            // array; a single value is compared directly.
            equal = right.isObject() ? right.toObject().value(u"set").toArray().contains(value) : right == value;
        } else if (left.contains(u"payload")) {
            const QJsonObject payload = left.value(u"payload").toObject();
            const QString protocol = payload.value(u"protocol").toString();
            const QString field = payload.value(u"field").toString();
            // A condition on an absent header fails even with !=, which is why this returns before
            // the operator is applied. A rule on a UDP port other than 53 must not match a TCP
            // packet.
            if ((protocol == u"ip" && packet.ipv6) ||
                ((protocol == u"udp" || protocol == u"tcp") && protocol != packet.l4proto))
                return false; // the header is not there at all
            if (field == u"dport") {
                equal = right.toInt() == packet.dport;
            } else {
                const quint32 address = QHostAddress(field == u"daddr" ? packet.daddr : packet.saddr).toIPv4Address();
                // A leading @ refers to a named set. Its elements were stored under the name
                // without that sign.
                if (right.isString() && right.toString().startsWith(u'@')) {
                    const QJsonArray elements = m_sets.value(right.toString().mid(1));
                    equal = std::any_of(elements.begin(), elements.end(),
                                        [address](const QJsonValue &e) { return inNetwork(e, address); });
                } else {
                    equal = inNetwork(right, address);
                }
            }
        } else if (left.contains(u"ct")) {
            // Packets here have no connection behind them. Direction is answered by the reply
            // flag, and other ct keys count as unequal.
            equal = left.value(u"ct").toObject().value(u"key").toString() == u"direction" ? packet.reply : false;
        } else {
            throw std::runtime_error("an unknown match");
        }
        return op == u"!=" ? !equal : equal;
    }

    QHash<QString, QJsonArray> m_sets;
    QList<QJsonObject> m_chains;
    QList<QJsonObject> m_rules;
};

// A packet sent by this host, unmarked and IPv4 unless the caller changes it afterwards.
Packet out(const QString &oif, const QString &daddr, const QString &l4proto = QStringLiteral("tcp"), int dport = 443)
{
    Packet packet;
    packet.oif = oif;
    packet.daddr = daddr;
    packet.l4proto = l4proto;
    packet.dport = dport;
    return packet;
}

} // namespace

// QTest needs the type registered before it can be a data column, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Packet)

class FirewallRulesetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips all the test functions, so without root nothing here is
        // checked.
        if (::geteuid() != 0)
            QSKIP("loading rules into a namespace of their own needs root");
    }

    void nothingToEnforceOnlyRemovesTheTables()
    {
        QCOMPARE(firewallRuleset(FirewallPolicy{}), replaceTables);
        QVERIFY(!Evaluator(loaded(FirewallPolicy{})).hasTables());
    }

    // Crosses three policies with a set of packets. The rows after the connected check need a
    // tunnel and are left out for the kill switch alone. Traffic outside the tunnel is expected to
    // be dropped even with the kill switch off, as long as a tunnel is connected.
    void packetsMeetThePolicy_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<Packet>("packet");
        QTest::addColumn<QString>("verdict");
        const QString lan = QStringLiteral("lan0");
        const QString tunnel = QStringLiteral("kavri0");
        for (const QString &policy : {QStringLiteral("kill switch only"), QStringLiteral("connected, kill switch off"),
                                      QStringLiteral("connected, kill switch on")}) {
            const bool connected = policy.startsWith(u"connected");
            const auto row = [&policy](const char *what) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(policy), what);
            };
            row("loopback") << policy << out(QStringLiteral("lo"), QStringLiteral("127.0.0.1"))
                            << QStringLiteral("accept");
            row("the internet outside the tunnel")
                << policy << out(lan, QStringLiteral("203.0.113.80")) << QStringLiteral("drop");
            row("the local network outside the tunnel")
                << policy << out(lan, QStringLiteral("192.0.2.1")) << QStringLiteral("drop");
            row("a bypass network") << policy << out(lan, QStringLiteral("198.51.100.129")) << QStringLiteral("accept");
            // The destination text is that of a bypass host, which is accepted over IPv4, so only
            // the address family can cause the drop.
            Packet ipv6 = out(lan, QStringLiteral("198.51.100.129"));
            ipv6.ipv6 = true;
            row("IPv6") << policy << ipv6 << QStringLiteral("drop");
            // One packet serves three rows. Each row stores its own copy, so later changes do not
            // reach back into earlier rows.
            Packet forwarded = out(lan, QStringLiteral("203.0.113.80"));
            forwarded.hook = QStringLiteral("forward");
            forwarded.iif = QStringLiteral("inner0");
            row("forwarded outside the tunnel") << policy << forwarded << QStringLiteral("drop");
            forwarded.daddr = QStringLiteral("198.51.100.129");
            row("forwarded to a bypass network") << policy << forwarded << QStringLiteral("accept");
            forwarded.oif = tunnel;
            forwarded.daddr = QStringLiteral("203.0.113.80");
            row("forwarded into the tunnel") << policy << forwarded << QString(connected ? "accept" : "drop");
            // Mark, address, protocol and port all fit the connected policy. The next rows on the
            // endpoint take away the mark or change the port, and each of these alone must lead to
            // a drop.
            Packet marked = out(lan, QStringLiteral("198.51.100.2"), QStringLiteral("udp"), 51820);
            marked.mark = 0x4b56;
            row("the tunnel's packets to its endpoint") << policy << marked << QString(connected ? "accept" : "drop");
            if (!connected)
                continue;
            row("through the tunnel") << policy << out(tunnel, QStringLiteral("203.0.113.80"))
                                      << QStringLiteral("accept");
            row("unmarked to the endpoint")
                << policy << out(lan, QStringLiteral("198.51.100.2"), QStringLiteral("udp"), 51820)
                << QStringLiteral("drop");
            marked.dport = 443;
            row("marked to another port of the endpoint") << policy << marked << QStringLiteral("drop");
            row("DNS to the tunnel's resolver")
                << policy << out(tunnel, QStringLiteral("192.0.2.129"), QStringLiteral("udp"), 53)
                << QStringLiteral("accept");
            // Port 443 through the tunnel is accepted above, so this drop depends on the port and
            // the resolver address.
            row("DNS to another resolver through the tunnel")
                << policy << out(tunnel, QStringLiteral("203.0.113.53"), QStringLiteral("tcp"), 53)
                << QStringLiteral("drop");
            // The same host is accepted on port 443; the DNS restriction has to win over the
            // bypass network.
            row("DNS to a bypass network")
                << policy << out(lan, QStringLiteral("198.51.100.129"), QStringLiteral("udp"), 53)
                << QStringLiteral("drop");
            // An incoming packet has no outgoing interface. Its destination is the tunnel address
            // set in policyNamed(), and only the interface it arrives on differs between the two
            // rows.
            Packet spoofed = out({}, QStringLiteral("192.0.2.130"));
            spoofed.hook = QStringLiteral("input");
            spoofed.iif = lan;
            row("the tunnel address from outside") << policy << spoofed << QStringLiteral("drop");
            spoofed.iif = tunnel;
            row("the tunnel address through the tunnel") << policy << spoofed << QStringLiteral("accept");
        }
    }

    void packetsMeetThePolicy()
    {
        QFETCH(QString, policy);
        QFETCH(Packet, packet);
        QFETCH(QString, verdict);
        // Each row loads its policy into a new namespace, so no rules carry over from one row to
        // the next.
        QCOMPARE(Evaluator(loaded(policyNamed(policy))).verdict(packet), verdict);
    }
};

QTEST_GUILESS_MAIN(FirewallRulesetTest)
#include "firewall_ruleset_test.moc"
