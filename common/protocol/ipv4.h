#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace kavri {

// IPv4 text read strictly: four decimal parts of 0 to 255 without signs, spaces or leading
// zeros — no host name, no IPv6 form, no shortened form, nothing before or after.
std::optional<quint32> parseIpv4Address(QStringView text);
bool isIpv4Address(QStringView text);
QString ipv4Text(quint32 address);
quint32 ipv4Mask(int prefix);

// An address with its prefix length, "a.b.c.d/p" with p from 0 to 32.
struct Ipv4Network
{
    quint32 address = 0; // as written: host bits are kept, so an interface address keeps its host
    int prefix = 32;

    // The network the address lies in: host bits cleared.
    Ipv4Network network() const;
    bool hasHostBits() const;
    bool contains(quint32 other) const;
    QString addressText() const;
    QString text() const; // "a.b.c.d/p"
    bool operator==(const Ipv4Network &) const = default;
};

// "a.b.c.d/p"; the prefix length is required.
std::optional<Ipv4Network> parseIpv4Network(QStringView text);
// The networks joined by "," with no spaces, as WireGuard lists them.
QString ipv4NetworkList(const QList<Ipv4Network> &networks);

// "a.b.c.d:port" with a port from 1 to 65535.
struct Ipv4Endpoint
{
    quint32 address = 0;
    quint16 port = 0;

    QString text() const;
    bool operator==(const Ipv4Endpoint &) const = default;
};

std::optional<Ipv4Endpoint> parseIpv4Endpoint(QStringView text);

} // namespace kavri
