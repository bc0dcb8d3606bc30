/*
 * Refuses outside text that does not have the exact shape a stored value needs. The address,
 * subnet, endpoint and key checks leave the reading to the protocol parsers and return the parsed
 * value, while the account id, session, base64 and path checks test the text itself and return
 * nothing. Failures are thrown through badInput, so a normal return means the value was accepted.
 */
#include "input_checks.h"

#include "protocol/tunnel_profile.h"
#include "protocol/wireguard_key.h"
#include "store_failure.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kavri::store {

namespace {

constexpr qsizetype maxTokenLength = 4096;
constexpr qsizetype maxSelectionLength = 1024 * 1024;

// The whole text must match: "^…$" would also let a final line end through.
QRegularExpression wholeValue(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

} // namespace

quint32 checkIpv4Address(const QString &text, const QString &what)
{
    const std::optional<quint32> address = parseIpv4Address(text);
    if (!address)
        throw badInput(u"%1 is not an IPv4 address."_s.arg(what));
    return *address;
}

Ipv4Network checkIpv4Cidr(const QString &text, const QString &what, int minPrefix, bool networkOnly)
{
    const std::optional<Ipv4Network> network = parseIpv4Network(text);
    if (!network || network->prefix < minPrefix)
        throw badInput(u"%1 is not an IPv4 subnet."_s.arg(what));
    if (networkOnly && network->hasHostBits())
        throw badInput(u"%1 is not the network address of its subnet."_s.arg(what));
    return *network;
}

Ipv4Endpoint checkIpv4Endpoint(const QString &text, const QString &what)
{
    const std::optional<Ipv4Endpoint> endpoint = parseIpv4Endpoint(text);
    if (!endpoint)
        throw badInput(u"%1 is not an IPv4 address and port."_s.arg(what));
    return *endpoint;
}

QByteArray checkWireGuardKey(const QString &text, const QString &what)
{
    const std::optional<QByteArray> key = parseWireGuardKey(text);
    if (!key)
        throw badInput(u"%1 is not a WireGuard key."_s.arg(what));
    return *key;
}

void checkAccountId(const QString &text)
{
    static const QRegularExpression shape = wholeValue(u"[A-Za-z0-9._:@-]{1,128}"_s);
    if (!shape.match(text).hasMatch())
        throw badInput(u"The account id is missing or malformed."_s);
}

void checkSessionToken(const QString &text)
{
    // The ranges cover visible ASCII except the double quote, comma, semicolon and backslash; the
    // space lies outside them as well.
    static const QRegularExpression shape = wholeValue(u"[!#-+\\--:<-\\[\\]-~]+"_s);
    if (text.size() > maxTokenLength || !shape.match(text).hasMatch())
        throw badInput(u"The session value is missing or malformed."_s);
}

void checkBase64(const QString &text, const QString &what)
{
    // The text is not decoded, only its alphabet, padding and length are tested: "QUI=" passes,
    // "QUI" fails for its three characters, and empty text passes.
    static const QRegularExpression shape = wholeValue(u"[A-Za-z0-9+/]*={0,2}"_s);
    if (text.size() > maxSelectionLength || text.size() % 4 != 0 || !shape.match(text).hasMatch())
        throw badInput(u"%1 is not base64 text."_s.arg(what));
}

void checkExecutablePath(const QString &text, const QString &what)
{
    const bool control =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    // A path the profile reader would refuse ("//", "." or ".." parts) ends in a failed connect.
    const bool plain = QDir::cleanPath(text) == text;
    // cleanPath turns "/opt/../bin/x" into "/bin/x" and drops a trailing slash, so such paths
    // differ from their clean form and are refused. The trimmed comparison catches a trailing
    // space, which the control character test lets through.
    if (!text.startsWith(u'/') || text.size() > maxProfilePathLength || control || !plain || text != text.trimmed())
        throw badInput(u"%1 is not an absolute path on one line."_s.arg(what));
}

QList<Ipv4Network> checkBypassNetworks(const QString &text)
{
    QList<Ipv4Network> networks;
    if (text.isEmpty())
        return networks;
    const QStringList entries = text.split(u',');
    if (entries.size() > maxProfileListEntries)
        throw badInput(u"There are more than %1 bypass networks."_s.arg(maxProfileListEntries));
    for (const QString &entry : entries)
        networks << checkIpv4Cidr(entry, u"A bypass network"_s, 1, true);
    return networks;
}

} // namespace kavri::store
