/*
 * Converts between dotted-decimal text and IPv4 addresses held as 32-bit numbers with the first
 * octet in the top byte. Networks are parsed on top of addresses, and the mask that clears their
 * host bits is the one contains() compares with.
 */
#include "ipv4_network.h"

#include <QRegularExpression>
#include <QStringList>

namespace kavri::tunneld {

namespace {

quint32 maskOf(int prefix)
{
    // Shifting a 32-bit value by 32 is undefined, so prefix 0 is handled apart; prefix 25 gives
    // 0xffffff80.
    return prefix == 0 ? 0u : ~quint32(0) << (32 - prefix);
}

} // namespace

std::optional<quint32> parseIpv4Address(const QString &text)
{
    static const QRegularExpression octet(QStringLiteral("^(0|[1-9][0-9]{0,2})$"));
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QString &part : parts) {
        if (!octet.match(part).hasMatch())
            return std::nullopt;
        const uint value = part.toUInt();
        // The pattern lets through three digits up to 999, so the range needs its own check.
        if (value > 255)
            return std::nullopt;
        address = (address << 8) | value;
    }
    return address;
}

QString ipv4Text(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

std::optional<Ipv4Network> parseIpv4Network(const QString &text, bool keepHostBits)
{
    static const QRegularExpression prefixPattern(QStringLiteral("^(0|[1-9][0-9]?)$"));
    const qsizetype slash = text.indexOf(u'/');
    const auto address = parseIpv4Address(slash < 0 ? text : text.left(slash));
    if (!address)
        return std::nullopt;
    int prefix = 32;
    if (slash >= 0) {
        const QString prefixText = text.mid(slash + 1);
        if (!prefixPattern.match(prefixText).hasMatch() || prefixText.toInt() > 32)
            return std::nullopt;
        prefix = prefixText.toInt();
    }
    return Ipv4Network{keepHostBits ? *address : *address & maskOf(prefix), prefix};
}

QString Ipv4Network::addressText() const
{
    return ipv4Text(address);
}

QString Ipv4Network::text() const
{
    return addressText() + u'/' + QString::number(prefix);
}

bool Ipv4Network::contains(quint32 other) const
{
    return (other & maskOf(prefix)) == (address & maskOf(prefix));
}

} // namespace kavri::tunneld
