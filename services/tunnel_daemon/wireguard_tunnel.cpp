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
    try {
        createInterface();
        if (!run(helper::wg, {u"setconf"_s, m_settings.interfaceName, u"/dev/stdin"_s},
                 wireGuardConfig(profile, m_settings.firewallMark)))
            throw TunnelError(QStringLiteral("The tunnel could not be configured with this profile."));
        // One `ip` for all of it; it stops at the first command that fails. Every word is a parsed
        // value or a constant, so no line can carry more than it says.
        if (!run(helper::ip, {u"-4"_s, u"-batch"_s, u"-"_s}, routingCommands(profile, appMark).join(u'\n').toUtf8())
            // Lets reverse-path filtering accept the endpoint's answers to the marked packets.
            || !run(helper::sysctl, {u"-qw"_s, u"net.ipv4.conf.all.src_valid_mark=1"_s}))
            throw TunnelError(QStringLiteral("The routes into the tunnel could not be set up."));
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

QStringList WireGuardTunnel::routingCommands(const TunnelProfile &profile, std::optional<quint32> appMark) const
{
    const QString table = QString::number(m_settings.routingTable);
    const auto priority = [this](RuleSlot slot) {
        return u" priority "_s + QString::number(m_settings.routingTable + slot);
    };
    const QString &name = m_settings.interfaceName;
    QStringList commands{u"address add "_s + profile.address.text() + u" dev "_s + name,
                         u"link set dev "_s + name + u" mtu 1420 up"_s};
    for (const Ipv4Network &allowed : profile.allowedIps)
        commands << u"route replace "_s + (allowed.prefix == 0 ? u"default"_s : allowed.text()) + u" dev "_s + name +
                u" table "_s + table;
    // The DNS servers go through the tunnel even when a bypass network holds them.
    for (const quint32 server : profile.dns)
        commands << u"rule add to "_s + ipv4Text(server) + u" lookup "_s + table + priority(DnsRule);
    for (const Ipv4Network &network : profile.bypassNetworks)
        commands << u"rule add to "_s + network.text() + u" lookup main"_s + priority(BypassRule);
    if (appMark)
        commands << u"rule add fwmark 0x"_s + QString::number(*appMark, 16) + u" lookup main"_s + priority(BypassRule);
    // The main table still serves its specific routes (the endpoint's link); its default does not.
    commands << u"rule add lookup main suppress_prefixlength 0"_s + priority(SuppressRule)
             << u"rule add not fwmark 0x"_s + QString::number(m_settings.firewallMark, 16) + u" lookup "_s + table +
            priority(TunnelRule);
    return commands;
}

void WireGuardTunnel::tearDown()
{
    // Rules of ours may be left from a daemon that was killed; removing more than there are only fails.
    QStringList commands;
    for (int slot = 0; slot < RuleSlots; ++slot) {
        for (int i = 0; i < maxRulesPerPriority; ++i)
            commands << u"rule del priority "_s + QString::number(m_settings.routingTable + slot);
    }
    commands << u"route flush table "_s + QString::number(m_settings.routingTable);
    if (QNetworkInterface::interfaceFromName(m_settings.interfaceName).isValid())
        commands << u"link del dev "_s + m_settings.interfaceName;
    run(helper::ip, {u"-4"_s, u"-force"_s, u"-batch"_s, u"-"_s}, commands.join(u'\n').toUtf8());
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
