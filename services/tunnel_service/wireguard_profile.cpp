/*
 * Turns the bytes of a WireGuard configuration into a TunnelProfile and throws at the first rule
 * the text breaks. The bytes are decoded as UTF-8, readSections() sorts the settings into one map
 * for the interface and one for the peer, and parseWireGuardProfile() then checks the values and
 * copies them out. Unknown and repeated settings are stopped while the maps are built, so the
 * second step looks up just the keys it uses. The private key is checked there but not copied into
 * the result.
 */
#include "wireguard_profile.h"

#include <QHostAddress>
#include <QMap>
#include <QStringDecoder>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kavri::world {

namespace {

// Callers count on this not returning: they go on to use pointers and optionals that are set only
// when the check before them passed.
[[noreturn]] void reject(const QString &sentence)
{
    throw std::runtime_error(sentence.toStdString());
}

// Keys as they appear in a section, in lower case; BypassApp may repeat.
using Section = QMultiMap<QString, QString>;

// An optional tells a missing section from an empty one: a bare [Peer] header counts as present
// and fails later, on its missing public key.
struct Sections
{
    std::optional<Section> interface;
    std::optional<Section> peer;
};

bool isDottedIPv4(const QString &text)
{
    // The address must read back exactly as it was written, which refuses other spellings: 10.1 is
    // turned down even if the parser takes it for 10.0.0.1.
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol
        && address.toString() == text;
}

bool isIPv4Network(const QString &text)
{
    const QStringList parts = text.split(u'/');
    if (parts.size() != 2 || !isDottedIPv4(parts[0]))
        return false;
    bool ok = false;
    const int prefix = parts[1].toInt(&ok);
    return ok && prefix >= 0 && prefix <= 32 && QString::number(prefix) == parts[1];
}

bool isWireGuardKey(const QString &text)
{
    // Padded base64 turns 32 bytes into 11 groups of 4 characters, hence 44; the length test
    // refuses a key whose closing “=” was left off. A character outside Latin-1 becomes “?”, which
    // is not base64 and fails the decoding.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32 && text.size() == 44;
}

QStringList listValue(const QString &value)
{
    // Empty items are kept so that the caller's address check refuses them: “a,,b” gives three
    // items, and an empty value gives one empty item, so “DNS =” is an error and not a profile
    // without DNS.
    QStringList items;
    for (const QString &item : value.split(u','))
        items.append(item.trimmed());
    return items;
}

Sections readSections(const QString &text)
{
    static const QStringList interfaceKeys{u"privatekey"_s, u"address"_s, u"dns"_s, u"listenport"_s,
                                           u"mtu"_s, u"bypassnetworks"_s, u"bypassapp"_s};
    static const QStringList peerKeys{u"publickey"_s, u"endpoint"_s, u"allowedips"_s, u"presharedkey"_s,
                                      u"persistentkeepalive"_s};
    Sections sections;
    // These two move together at each header: the map being filled and the keys it may hold. Both
    // are null until the first header.
    Section *current = nullptr;
    const QStringList *allowed = nullptr;
    for (const QString &rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            std::optional<Section> *target = nullptr;
            if (line.compare(u"[Interface]"_s, Qt::CaseInsensitive) == 0) {
                target = &sections.interface;
                allowed = &interfaceKeys;
            } else if (line.compare(u"[Peer]"_s, Qt::CaseInsensitive) == 0) {
                target = &sections.peer;
                allowed = &peerKeys;
            } else {
                reject(u"The connection profile has an unknown section %1."_s.arg(line));
            }
            if (target->has_value())
                reject(u"The connection profile has more than one %1 section."_s.arg(line));
            target->emplace();
            current = &**target;
            continue;
        }
        // The first “=” splits the line, so the padding at the end of a base64 key stays in the
        // value. The test below catches a line without “=” (-1), one with an empty name (0) and a
        // setting ahead of the first header.
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals <= 0)
            reject(u"The connection profile has a line that is not a setting: “%1”."_s.arg(line));
        const QString key = line.first(equals).trimmed().toLower();
        const QString value = line.sliced(equals + 1).trimmed();
        if (!allowed->contains(key))
            reject(u"The connection profile has an unknown setting “%1”."_s.arg(line.first(equals).trimmed()));
        if (key != u"bypassapp" && current->contains(key))
            reject(u"The connection profile sets “%1” twice."_s.arg(line.first(equals).trimmed()));
        current->insert(key, value);
    }
    return sections;
}

QString required(const Section &section, const QString &key, const QString &name)
{
    // value() gives an empty string for an absent key, so a missing setting and an empty one end
    // in the same error.
    const QString value = section.value(key);
    if (value.isEmpty())
        reject(u"The connection profile has no %1."_s.arg(name));
    return value;
}

} // namespace

TunnelProfile parseWireGuardProfile(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() has to be asked after it.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        reject(u"The connection profile is not UTF-8 text."_s);
    const Sections sections = readSections(text);
    if (!sections.interface)
        reject(u"The connection profile has no [Interface] section."_s);
    if (!sections.peer)
        reject(u"The connection profile has no [Peer] section."_s);
    const Section &interface = *sections.interface;
    const Section &peer = *sections.peer;

    TunnelProfile profile;
    if (!isWireGuardKey(required(interface, u"privatekey"_s, u"private key"_s)))
        reject(u"The connection profile’s private key is not a WireGuard key."_s);

    for (const QString &address : listValue(required(interface, u"address"_s, u"interface address"_s))) {
        if (!isIPv4Network(address))
            reject(u"The connection profile’s interface address “%1” is not an IPv4 address with a prefix length."_s.arg(address));
        if (profile.address.isEmpty())
            profile.address = address.section(u'/', 0, 0);
    }
    if (interface.contains(u"dns"_s)) {
        profile.dns = listValue(interface.value(u"dns"_s));
        for (const QString &server : std::as_const(profile.dns)) {
            if (!isDottedIPv4(server))
                reject(u"The connection profile’s DNS server “%1” is not an IPv4 address."_s.arg(server));
        }
    }
    if (interface.contains(u"bypassnetworks"_s)) {
        profile.bypassNetworks = listValue(interface.value(u"bypassnetworks"_s));
        for (const QString &network : std::as_const(profile.bypassNetworks)) {
            if (!isIPv4Network(network))
                reject(u"The connection profile’s bypass network “%1” is not an IPv4 network."_s.arg(network));
        }
    }
    for (const QString &app : interface.values(u"bypassapp"_s)) {
        if (!app.startsWith(u'/'))
            reject(u"The connection profile’s bypass application “%1” is not a full path."_s.arg(app));
        profile.bypassApps.prepend(app);  // QMultiMap hands out the newest first
    }

    profile.peerPublicKey = required(peer, u"publickey"_s, u"peer public key"_s);
    if (!isWireGuardKey(profile.peerPublicKey))
        reject(u"The connection profile’s peer public key is not a WireGuard key."_s);
    const QString endpoint = required(peer, u"endpoint"_s, u"endpoint"_s);
    const qsizetype colon = endpoint.lastIndexOf(u':');
    bool portOk = false;
    const uint port = colon > 0 ? endpoint.sliced(colon + 1).toUInt(&portOk) : 0;
    if (colon <= 0 || !isDottedIPv4(endpoint.first(colon)) || !portOk || port == 0 || port > 65535)
        reject(u"The connection profile’s endpoint “%1” is not an IPv4 address with a port."_s.arg(endpoint));
    profile.endpointHost = endpoint.first(colon);
    profile.endpointPort = quint16(port);
    profile.allowedIps = listValue(required(peer, u"allowedips"_s, u"allowed IPs"_s));
    for (const QString &network : std::as_const(profile.allowedIps)) {
        if (!isIPv4Network(network))
            reject(u"The connection profile’s allowed IPs entry “%1” is not an IPv4 network."_s.arg(network));
    }
    return profile;
}

} // namespace kavri::world
