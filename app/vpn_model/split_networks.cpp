/*
 * Splits the typed text at whitespace and commas, then checks each entry's form, its host bits and
 * its overlap with the VPN's own addresses before adding it in normal form. The first entry that
 * fails throws, so a list is accepted whole or not at all.
 */
#include "vpn_model/split_networks.h"

#include "core/errors.h"
#include "protocol/ipv4.h"

#include <QRegularExpression>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

constexpr int maxEntries = 8;

const QString tooMany = u"Enter up to eight IPv4 addresses or subnets."_s;
const QString notANetwork = u"Enter IPv4 addresses or CIDR subnets, for example 192.168.1.0/24."_s;
const QString hostBitsSet = u"Use the network address for each subnet."_s;
const QString reserved = u"Kavri VPN\u2019s DNS servers and tunnel subnet cannot bypass the VPN."_s;

// The VPN's DNS servers and the base of its tunnel subnet.
constexpr quint32 reservedAddresses[] = {0x01010101u, 0x01000001u, 0x0A4D0000u};
constexpr quint32 tunnelSubnet = 0x0A4D0000u; // 10.77.0.0/24
constexpr quint32 tunnelSubnetMask = 0xFFFFFF00u;

// A bare address counts as /32. The range and the number of parts are left to the caller.
std::optional<int> prefixLength(const QStringList &parts)
{
    if (parts.size() == 1)
        return 32;
    bool ok = false;
    const int value = parts.last().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QStringList parseBypassNetworks(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression separators(u"[\\s,]+"_s);
    const QStringList entries = trimmed.split(separators);
    // Counted before duplicates are dropped, so nine copies of one network are refused.
    if (entries.size() > maxEntries)
        throw FormatError(tooMany);

    QStringList networks;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('/'));
        const std::optional<int> prefix = prefixLength(parts);
        const std::optional<quint32> address = parseIpv4Address(parts.first());
        // Both optionals are known to hold a value after this line, which the arithmetic below
        // relies on.
        if (parts.size() > 2 || !prefix || *prefix < 1 || *prefix > 32 || !address)
            throw FormatError(notANetwork);
        const quint32 mask = ipv4Mask(*prefix);
        if ((*address & ~mask) != 0)
            throw FormatError(hostBitsSet);
        for (const quint32 reservedAddress : reservedAddresses) {
            if ((reservedAddress & mask) == *address)
                throw FormatError(reserved);
        }
        if ((*address & tunnelSubnetMask) == tunnelSubnet)
            throw FormatError(reserved);
        const QString network = parts.first() + QLatin1Char('/') + QString::number(*prefix);
        // Compared after the prefix is added, so an address typed bare and again with /32 is kept
        // once.
        if (!networks.contains(network))
            networks.append(network);
    }
    return networks;
}

} // namespace kavri
