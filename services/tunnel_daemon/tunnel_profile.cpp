#include "tunnel_profile.h"

using namespace Qt::StringLiterals;

namespace kavri::tunneld {

QByteArray wireGuardConfig(const TunnelProfile &profile, quint32 firewallMark)
{
    QString text = u"[Interface]\nPrivateKey = "_s + QString::fromLatin1(profile.privateKey.toBase64()) + u'\n';
    text += u"FwMark = 0x"_s + QString::number(firewallMark, 16) + u'\n';
    text += u"\n[Peer]\nPublicKey = "_s + QString::fromLatin1(profile.peerPublicKey.toBase64()) + u'\n';
    text += u"Endpoint = "_s + Ipv4Endpoint{profile.endpointAddress, profile.endpointPort}.text() + u'\n';
    text += u"AllowedIPs = "_s + ipv4NetworkList(profile.allowedIps) + u'\n';
    // Keeps the handshake fresh so that the first packet after a quiet spell does not wait for one.
    text += u"PersistentKeepalive = 25\n"_s;
    return text.toUtf8();
}

} // namespace kavri::tunneld
