/*
 * Turns the bytes of a connection profile into checked values and back. parseProfile checks size,
 * encoding and control characters, lets readSections sort the lines into raw strings for each
 * section, and only then converts the values one by one. A refusal throws ProfileError, so the
 * caller never gets a half-filled profile. decodeProfileInput is a separate step before parsing
 * that only undoes the base64. profileText writes the settings in a fixed order and checks nothing
 * itself.
 */
#include "tunnel_profile.h"

#include "wireguard_key.h"

#include <QDir>
#include <QStringDecoder>

#include <map>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// Being noreturn lets callers use an optional right after its check. Keep values out of the
// sentences: callers here insert only the names of known settings and sections, so no key text can
// slip into an error.
[[noreturn]] void reject(const QString &sentence)
{
    throw ProfileError(sentence);
}

QByteArray parseKey(const QString &value, const QString &what)
{
    const std::optional<QByteArray> key = parseWireGuardKey(value);
    if (!key)
        reject(u"The connection profile’s %1 is not a 32-byte WireGuard key."_s.arg(what));
    return *key;
}

QStringList listItems(const QString &value, const QString &key)
{
    QStringList items;
    for (const QString &item : value.split(u',')) {
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    }
    if (items.isEmpty())
        reject(u"The connection profile’s %1 is empty."_s.arg(key));
    if (items.size() > maxProfileListEntries)
        reject(u"The connection profile lists too many entries in %1."_s.arg(key));
    return items;
}

QList<Ipv4Network> parseNetworks(const QString &value, const QString &key)
{
    QList<Ipv4Network> networks;
    for (const QString &item : listItems(value, key)) {
        const auto network = parseIpv4Network(item);
        if (!network)
            reject(u"The connection profile’s %1 holds an entry that is not an IPv4 network."_s.arg(key));
        networks << network->network();
    }
    return networks;
}

QString parseAppPath(const QString &value)
{
    // A path must already be in its cleaned form: "/usr//bin/x", "/usr/../bin/x" and "/usr/bin/"
    // are all refused rather than corrected. The check works on the text alone and does not look
    // at the disk.
    if (!value.startsWith(u'/') || value.size() > maxProfilePathLength || QDir::cleanPath(value) != value)
        reject(u"The connection profile names an application that is not a plain absolute path."_s);
    return value;
}

// The settings as raw trimmed text, not yet converted; only the application paths have been
// checked by the time they are stored.
struct Sections
{
    std::map<QString, QString> interface;
    std::map<QString, QString> peer;
    QStringList bypassApps;
};

Sections readSections(const QString &text)
{
    static const QStringList interfaceKeys{u"PrivateKey"_s, u"Address"_s, u"DNS"_s, u"BypassNetworks"_s};
    static const QStringList peerKeys{u"PublicKey"_s, u"Endpoint"_s, u"AllowedIPs"_s};
    Sections sections;
    // Stays null until the first section header, which is how a setting above any header is
    // caught.
    std::map<QString, QString> *current = nullptr;
    QStringList seen;
    for (QString line : text.split(u'\n')) {
        // Trimming also removes the carriage return of a Windows line end.
        line = line.trimmed();
        // Only whole lines can be comments; a "#" after a value stays part of that value.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (line != u"[Interface]" && line != u"[Peer]")
                reject(u"The connection profile has a section other than [Interface] and [Peer]."_s);
            if (seen.contains(line))
                reject(u"The connection profile has more than one %1 section."_s.arg(line));
            seen << line;
            current = line == u"[Interface]" ? &sections.interface : &sections.peer;
            continue;
        }
        // Only the first "=" separates, because a base64 key ends in "=" itself. A position of 0
        // means the name is empty, and -1 that there is no "=".
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals <= 0)
            reject(u"The connection profile has a line that is not a setting of a section."_s);
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const bool inInterface = current == &sections.interface;
        // Handled before the duplicate check because this setting may repeat, one application a
        // line. Under [Peer] it falls through and is refused as unknown.
        if (inInterface && key == u"BypassApp") {
            sections.bypassApps << parseAppPath(value);
            continue;
        }
        // Names are case-sensitive, and an unknown one stops the parse instead of being skipped. A
        // new setting must be added to these lists, to parseProfile and to profileText.
        if (!(inInterface ? interfaceKeys : peerKeys).contains(key))
            reject(u"The connection profile has a setting this service does not support."_s);
        if (current->count(key))
            reject(u"The connection profile sets %1 more than once."_s.arg(key));
        (*current)[key] = value;
    }
    if (!seen.contains(u"[Interface]"_s) || !seen.contains(u"[Peer]"_s))
        reject(u"The connection profile needs one [Interface] and one [Peer] section."_s);
    if (sections.bypassApps.size() > maxProfileListEntries)
        reject(u"The connection profile names too many applications to bypass."_s);
    return sections;
}

QString required(const std::map<QString, QString> &section, const QString &key)
{
    const auto found = section.find(key);
    // A setting that is present with no value counts as missing.
    if (found == section.end() || found->second.isEmpty())
        reject(u"The connection profile has no %1."_s.arg(key));
    return found->second;
}

} // namespace

QByteArray decodeProfileInput(const QByteArray &base64)
{
    // Empty input gets through this function as an empty profile; parseProfile then refuses it for
    // its missing sections.
    const QByteArray trimmed = base64.trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again proves the input was canonical standard base64 with its "=" fill.
    if (!decoded || decoded.decoded.toBase64() != trimmed)
        reject(u"The connection profile did not arrive in base64."_s);
    if (decoded.decoded.size() > maxProfileBytes)
        reject(u"Invalid connection profile."_s);
    return decoded.decoded;
}

TunnelProfile parseProfile(const QByteArray &bytes)
{
    // Checked again because parseProfile can be called with bytes that did not pass through
    // decodeProfileInput.
    if (bytes.size() > maxProfileBytes)
        reject(u"Invalid connection profile."_s);
    // Stateless makes a character cut off at the end an error instead of being held back for a
    // next call. The error flag is only meaningful after the conversion into text has run.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        reject(u"The connection profile is not UTF-8 text."_s);
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t') || c.unicode() == 0x7f)
            reject(u"The connection profile holds control characters."_s);
    }

    const Sections sections = readSections(text);
    TunnelProfile profile;
    profile.privateKey = parseKey(required(sections.interface, u"PrivateKey"_s), u"private key"_s);
    const auto address = parseIpv4Network(required(sections.interface, u"Address"_s));
    if (!address || address->prefix == 0)
        reject(u"The connection profile’s Address is not an IPv4 address with its prefix."_s);
    profile.address = *address;
    // Leaving DNS out gives an empty list, but a DNS line without entries is refused by listItems.
    if (sections.interface.count(u"DNS"_s)) {
        for (const QString &item : listItems(sections.interface.at(u"DNS"_s), u"DNS"_s)) {
            const auto server = parseIpv4Address(item);
            if (!server)
                reject(u"The connection profile’s DNS holds an entry that is not an IPv4 address."_s);
            profile.dns << *server;
        }
    }
    if (sections.interface.count(u"BypassNetworks"_s))
        profile.bypassNetworks = parseNetworks(sections.interface.at(u"BypassNetworks"_s), u"BypassNetworks"_s);
    profile.bypassApps = sections.bypassApps;

    profile.peerPublicKey = parseKey(required(sections.peer, u"PublicKey"_s), u"peer key"_s);
    const auto endpoint = parseIpv4Endpoint(required(sections.peer, u"Endpoint"_s));
    if (!endpoint)
        reject(u"The connection profile’s Endpoint is not an IPv4 address with a port."_s);
    profile.endpointAddress = endpoint->address;
    profile.endpointPort = endpoint->port;
    profile.allowedIps = parseNetworks(required(sections.peer, u"AllowedIPs"_s), u"AllowedIPs"_s);
    return profile;
}

QByteArray profileText(const TunnelProfile &profile)
{
    QString text = u"[Interface]\nPrivateKey = "_s + QString::fromLatin1(profile.privateKey.toBase64()) + u'\n';
    text += u"Address = "_s + profile.address.text() + u'\n';
    // An empty list must leave out its line, since parseProfile refuses "DNS = " with nothing
    // after it. BypassNetworks follows the same rule.
    if (!profile.dns.isEmpty()) {
        QStringList servers;
        for (const quint32 server : profile.dns)
            servers << ipv4Text(server);
        text += u"DNS = "_s + servers.join(u',') + u'\n';
    }
    if (!profile.bypassNetworks.isEmpty())
        text += u"BypassNetworks = "_s + ipv4NetworkList(profile.bypassNetworks) + u'\n';
    // One line for each path, not a joined list, so a comma inside a path survives.
    for (const QString &app : profile.bypassApps)
        text += u"BypassApp = "_s + app + u'\n';
    text += u"\n[Peer]\nPublicKey = "_s + QString::fromLatin1(profile.peerPublicKey.toBase64()) + u'\n';
    text += u"Endpoint = "_s + Ipv4Endpoint{profile.endpointAddress, profile.endpointPort}.text() + u'\n';
    // Written even when the list is empty, in which case parseProfile refuses the text.
    text += u"AllowedIPs = "_s + ipv4NetworkList(profile.allowedIps) + u'\n';
    return text.toUtf8();
}

} // namespace kavri
