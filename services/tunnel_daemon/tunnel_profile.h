#pragma once

#include "ipv4_network.h"
#include "sentence_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kavri::tunneld {

inline constexpr qsizetype maxProfileSize = 16384;

// A WireGuard profile as the storage helper writes it, checked field by field. Only these
// values ever reach a helper program, each rendered again from its parsed form.
struct TunnelProfile
{
    QByteArray privateKey;  // 32 bytes
    Ipv4Network address;    // the tunnel address, with its prefix
    QList<quint32> dns;
    QList<Ipv4Network> bypassNetworks;
    QStringList bypassApps;
    QByteArray peerPublicKey;  // 32 bytes
    quint32 endpointAddress = 0;
    quint16 endpointPort = 0;
    QList<Ipv4Network> allowedIps;
    bool operator==(const TunnelProfile &) const = default;
};

// The "Configure" input: standard base64 of the profile file, nothing else.
QByteArray decodeProfileInput(const QByteArray &base64);
TunnelProfile parseProfile(const QByteArray &text);
// The profile in the form the storage helper writes, to be parsed again on the next start.
QByteArray profileText(const TunnelProfile &profile);
// The part WireGuard itself reads (`wg setconf`): keys, peer, endpoint, allowed IPs and the mark
// that lets the tunnel's own packets past the routing rules and the kill switch.
QByteArray wireGuardConfig(const TunnelProfile &profile, quint32 firewallMark);

} // namespace kavri::tunneld
