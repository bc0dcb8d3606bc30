#include "wireguard_tunnel.h"

#include "helper_runner.h"
#include "sentence_error.h"

#include <QNetworkInterface>

using namespace Qt::StringLiterals;

namespace kavri::tunneld {

namespace {

constexpr int maxRulesPerPriority = 80;

enum RuleSlot { DnsRule = 0, BypassRule = 1, SuppressRule = 2, TunnelRule = 3, RuleSlots = 4 };

} // namespace

bool WireGuardTunnel::run(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    return m_runner.run(program, arguments, input).succeeded;
}

void WireGuardTunnel::bringUp(const TunnelProfile &profile, std::optional<quint32> appMark)
{
    tearDown();
    const QString &name = m_settings.interfaceName;
    try {
        createInterface();
        if (!run(helper::wg, {QStringLiteral("setconf"), name, QStringLiteral("/dev/stdin")},
                 wireGuardConfig(profile, m_settings.firewallMark)))
            throw TunnelError(QStringLiteral("The tunnel could not be configured with this profile."));
        if (!run(helper::ip, {u"-4"_s, u"address"_s, u"add"_s, profile.address.text(), u"dev"_s, name})
            || !run(helper::ip, {u"link"_s, u"set"_s, u"dev"_s, name, u"mtu"_s, u"1420"_s, u"up"_s}))
            throw TunnelError(QStringLiteral("The VPN adapter could not be given its address."));
        addRouting(profile, appMark);
    } catch (const TunnelError &) {
        tearDown();
        throw;
    }
}

void WireGuardTunnel::createInterface()
{
    const QString &name = m_settings.interfaceName;
    if (run(helper::ip, {u"link"_s, u"add"_s, u"dev"_s, name, u"type"_s, u"wireguard"_s}))
        return;
    // No kernel WireGuard: the userspace one creates the interface and runs until it is deleted.
    if (!run(helper::wireguardGo, {name}))
        throw TunnelError(QStringLiteral("The VPN adapter could not be created."));
}

void WireGuardTunnel::addRouting(const TunnelProfile &profile, std::optional<quint32> appMark)
{
    const QString table = QString::number(m_settings.routingTable);
    const auto priority = [this](RuleSlot slot) { return QString::number(m_settings.routingTable + slot); };
    const QString &name = m_settings.interfaceName;
    bool ok = true;
    for (const Ipv4Network &allowed : profile.allowedIps) {
        const QString destination = allowed.prefix == 0 ? u"default"_s : allowed.text();
        ok = ok && run(helper::ip, {u"-4"_s, u"route"_s, u"replace"_s, destination, u"dev"_s, name, u"table"_s, table});
    }
    // The DNS servers go through the tunnel even when a bypass network holds them.
    for (const quint32 server : profile.dns)
        ok = ok && run(helper::ip, {u"-4"_s, u"rule"_s, u"add"_s, u"to"_s, ipv4Text(server), u"lookup"_s, table,
                                    u"priority"_s, priority(DnsRule)});
    for (const Ipv4Network &network : profile.bypassNetworks)
        ok = ok && run(helper::ip, {u"-4"_s, u"rule"_s, u"add"_s, u"to"_s, network.text(), u"lookup"_s, u"main"_s,
                                    u"priority"_s, priority(BypassRule)});
    if (appMark)
        ok = ok && run(helper::ip, {u"-4"_s, u"rule"_s, u"add"_s, u"fwmark"_s, u"0x"_s + QString::number(*appMark, 16),
                                    u"lookup"_s, u"main"_s, u"priority"_s, priority(BypassRule)});
    // The main table still serves its specific routes (the endpoint's link); its default does not.
    ok = ok && run(helper::ip, {u"-4"_s, u"rule"_s, u"add"_s, u"lookup"_s, u"main"_s, u"suppress_prefixlength"_s, u"0"_s,
                                u"priority"_s, priority(SuppressRule)});
    ok = ok && run(helper::ip, {u"-4"_s, u"rule"_s, u"add"_s, u"not"_s, u"fwmark"_s,
                                u"0x"_s + QString::number(m_settings.firewallMark, 16), u"lookup"_s, table,
                                u"priority"_s, priority(TunnelRule)});
    // Lets reverse-path filtering accept the endpoint's answers to the marked packets.
    ok = ok && run(helper::sysctl, {u"-qw"_s, u"net.ipv4.conf.all.src_valid_mark=1"_s});
    if (!ok)
        throw TunnelError(QStringLiteral("The routes into the tunnel could not be set up."));
}

void WireGuardTunnel::tearDown()
{
    for (int slot = 0; slot < RuleSlots; ++slot) {
        const QString priority = QString::number(m_settings.routingTable + slot);
        for (int i = 0; i < maxRulesPerPriority; ++i) {
            if (!run(helper::ip, {u"-4"_s, u"rule"_s, u"del"_s, u"priority"_s, priority}))
                break;
        }
    }
    run(helper::ip, {u"-4"_s, u"route"_s, u"flush"_s, u"table"_s, QString::number(m_settings.routingTable)});
    if (QNetworkInterface::interfaceFromName(m_settings.interfaceName).isValid())
        run(helper::ip, {u"link"_s, u"del"_s, u"dev"_s, m_settings.interfaceName});
}

TunnelReading WireGuardTunnel::read()
{
    TunnelReading reading;
    const QNetworkInterface interface = QNetworkInterface::interfaceFromName(m_settings.interfaceName);
    if (!interface.isValid())
        return reading;
    reading.present = true;
    for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            reading.addresses << entry.ip().toString();
    }
    const HelperResult dump = m_runner.run(helper::wg, {u"show"_s, m_settings.interfaceName, u"dump"_s});
    if (!dump.succeeded)
        return reading;
    // The first line describes the interface itself (its private key included) and is skipped.
    const QList<QByteArray> lines = dump.output.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        if (fields.size() < 8)
            continue;
        reading.latestHandshake = std::max(reading.latestHandshake, fields.at(4).toLongLong());
        reading.received += fields.at(5).toLongLong();
        reading.sent += fields.at(6).toLongLong();
    }
    return reading;
}

} // namespace kavri::tunneld
