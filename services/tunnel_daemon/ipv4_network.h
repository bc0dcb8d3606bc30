#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kavri::tunneld {

// An IPv4 address or network read strictly from its dotted-decimal text: four decimal octets
// without leading zeros, optionally "/prefix". Nothing else (no host names, no short forms).
struct Ipv4Network
{
    quint32 address = 0;  // host bits cleared for a network, kept for an interface address
    int prefix = 32;

    QString addressText() const;
    QString text() const;  // "a.b.c.d/p"
    bool contains(quint32 other) const;
    bool operator==(const Ipv4Network &) const = default;
};

std::optional<quint32> parseIpv4Address(const QString &text);
QString ipv4Text(quint32 address);
// `keepHostBits` reads an interface address such as 192.0.2.130/25; otherwise the host bits
// are cleared, so 192.0.2.7/24 reads as 192.0.2.0/24.
std::optional<Ipv4Network> parseIpv4Network(const QString &text, bool keepHostBits = false);

} // namespace kavri::tunneld
