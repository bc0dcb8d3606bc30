/*
 * Reads IPv4 addresses, networks and endpoints from strict text and writes them back, holding an
 * address as one 32-bit number with its first part in the highest byte. The network and endpoint
 * readers share a helper that cuts the text at its separator, gives the left side to the address
 * reader and the right side to the decimal reader. A text that does not fit yields an empty
 * optional, not an exception.
 */
#include "ipv4.h"

#include <QStringList>

namespace kavri {

namespace {

// The value of plain decimal digits without a leading zero, when it is at most `max`.
std::optional<uint> plainDecimal(QStringView text, uint max)
{
    // Five digits are enough for 65535, the largest limit passed here, and keep the value far from
    // overflow. "0" passes, "01" does not.
    if (text.isEmpty() || text.size() > 5 || (text.size() > 1 && text.front() == u'0'))
        return std::nullopt;
    uint value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= max ? std::optional<uint>(value) : std::nullopt;
}

struct AddressAndNumber
{
    quint32 address;
    uint number;
};

// "a.b.c.d" `separator` "n" with n a plain decimal of at most `max`.
std::optional<AddressAndNumber> addressAndNumber(QStringView text, QChar separator, uint max)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    const std::optional<quint32> address = parseIpv4Address(text.first(at));
    const std::optional<uint> number = plainDecimal(text.sliced(at + 1), max);
    if (!address || !number)
        return std::nullopt;
    return AddressAndNumber{*address, *number};
}

} // namespace

std::optional<quint32> parseIpv4Address(QStringView text)
{
    quint32 address = 0;
    int parts = 0;
    // Empty parts are kept by the split, so "1..2.3" fails in plainDecimal.
    for (const QStringView part : text.tokenize(u'.')) {
        const std::optional<uint> value = plainDecimal(part, 255);
        if (!value || ++parts > 4)
            return std::nullopt;
        address = (address << 8) | *value;
    }
    return parts == 4 ? std::optional<quint32>(address) : std::nullopt;
}

bool isIpv4Address(QStringView text)
{
    return parseIpv4Address(text).has_value();
}

QString ipv4Text(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

quint32 ipv4Mask(int prefix)
{
    // Shifting a 32-bit value by 32 is undefined, so prefix 0 is answered apart; prefix 24 shifts
    // by 8 and gives 0xffffff00.
    return prefix <= 0 ? 0u : ~quint32(0) << (32 - qMin(prefix, 32));
}

Ipv4Network Ipv4Network::network() const
{
    return {address & ipv4Mask(prefix), prefix};
}

bool Ipv4Network::hasHostBits() const
{
    return (address & ~ipv4Mask(prefix)) != 0;
}

bool Ipv4Network::contains(quint32 other) const
{
    return (other & ipv4Mask(prefix)) == (address & ipv4Mask(prefix));
}

QString Ipv4Network::addressText() const
{
    return ipv4Text(address);
}

QString Ipv4Network::text() const
{
    return addressText() + u'/' + QString::number(prefix);
}

std::optional<Ipv4Network> parseIpv4Network(QStringView text)
{
    const std::optional<AddressAndNumber> parts = addressAndNumber(text, u'/', 32);
    if (!parts)
        return std::nullopt;
    return Ipv4Network{parts->address, int(parts->number)};
}

QString ipv4NetworkList(const QList<Ipv4Network> &networks)
{
    QStringList texts;
    for (const Ipv4Network &network : networks)
        texts << network.text();
    return texts.join(u',');
}

QString Ipv4Endpoint::text() const
{
    return ipv4Text(address) + u':' + QString::number(port);
}

std::optional<Ipv4Endpoint> parseIpv4Endpoint(QStringView text)
{
    const std::optional<AddressAndNumber> parts = addressAndNumber(text, u':', 65535);
    // plainDecimal accepts "0", so port 0 has to be refused here.
    if (!parts || parts->number == 0)
        return std::nullopt;
    return Ipv4Endpoint{parts->address, quint16(parts->number)};
}

} // namespace kavri
