#pragma once

#include "ipv4.h"
#include "sentence_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kavri {

// The largest profile "Configure" takes, before base64.
inline constexpr qsizetype maxProfileBytes = 16384;
// The most entries one list setting (DNS, BypassNetworks, AllowedIPs) holds, and the most
// BypassApp lines a profile has.
inline constexpr qsizetype maxProfileListEntries = 64;
// The longest application path a BypassApp line names.
inline constexpr qsizetype maxProfilePathLength = 4096;

// The profile file the storage helper writes and "Configure" hands to the tunnel service: a
// WireGuard configuration with [Interface] (PrivateKey, Address, optional DNS and BypassNetworks,
// BypassApp lines) and one [Peer] (PublicKey, Endpoint, AllowedIPs). Every value is held parsed,
// so whatever is written from it is rendered again from checked values.
struct TunnelProfile
{
    QByteArray privateKey; // 32 bytes
    Ipv4Network address;   // the tunnel address, with its prefix
    QList<quint32> dns;
    QList<Ipv4Network> bypassNetworks;
    QStringList bypassApps;
    QByteArray peerPublicKey; // 32 bytes
    quint32 endpointAddress = 0;
    quint16 endpointPort = 0;
    QList<Ipv4Network> allowedIps;
    bool operator==(const TunnelProfile &) const = default;
};

// A profile that was refused; the sentence is for the user and never quotes the profile, so no
// key reaches an answer.
class ProfileError : public SentenceError
{
public:
    using SentenceError::SentenceError;
};

// The "Configure" input: canonical standard base64 of at most maxProfileBytes, and one line
// end after it at most. Throws ProfileError.
QByteArray decodeProfileInput(const QByteArray &base64);
// Throws ProfileError with the first value that does not fit. Networks are read with their host
// bits cleared; the address keeps its host.
TunnelProfile parseProfile(const QByteArray &text);
// The file as the storage helper writes it; parseProfile reads it back to the same profile.
QByteArray profileText(const TunnelProfile &profile);

} // namespace kavri
