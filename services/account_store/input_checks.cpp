#include "input_checks.h"

#include "store_failure.h"

#include <QByteArray>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kavri::store {

namespace {

constexpr qsizetype maxTokenLength = 4096;
constexpr qsizetype maxSelectionLength = 1024 * 1024;
constexpr qsizetype maxPathLength = 4096;

// The value of a plain decimal number from 0 to `max`, or -1.
int plainDecimal(const QString &text, int max)
{
    static const QRegularExpression digits(u"^(0|[1-9][0-9]{0,5})$"_s);
    if (!digits.match(text).hasMatch())
        return -1;
    const int value = text.toInt();
    return value > max ? -1 : value;
}

std::optional<quint32> ipv4Value(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString &part : parts) {
        const int byte = plainDecimal(part, 255);
        if (byte < 0)
            return std::nullopt;
        value = (value << 8) | quint32(byte);
    }
    return value;
}

} // namespace

bool isIpv4(const QString &text)
{
    return ipv4Value(text).has_value();
}

void checkIpv4Cidr(const QString &text, const QString &what, int minPrefix, bool networkOnly)
{
    const QStringList parts = text.split(u'/');
    const auto address = parts.size() == 2 ? ipv4Value(parts[0]) : std::nullopt;
    const int prefix = parts.size() == 2 ? plainDecimal(parts[1], 32) : -1;
    if (!address || prefix < minPrefix || prefix < 0)
        throw badInput(u"%1 is not an IPv4 subnet."_s.arg(what));
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    if (networkOnly && (*address & ~mask) != 0)
        throw badInput(u"%1 is not the network address of its subnet."_s.arg(what));
}

void checkCidr(const QString &text, const QString &what)
{
    static const QRegularExpression shape(u"^[0-9A-Fa-f:.]+/[0-9]{1,3}$"_s);
    if (!shape.match(text).hasMatch() || QHostAddress::parseSubnet(text).second < 0)
        throw badInput(u"%1 is not a subnet."_s.arg(what));
    if (!text.contains(u':'))
        checkIpv4Cidr(text, what);
}

void checkIpv4Endpoint(const QString &text, const QString &what)
{
    const QStringList parts = text.split(u':');
    const int port = parts.size() == 2 ? plainDecimal(parts[1], 65535) : -1;
    if (parts.size() != 2 || !isIpv4(parts[0]) || port <= 0)
        throw badInput(u"%1 is not an IPv4 address and port."_s.arg(what));
}

void checkWireGuardKey(const QString &text, const QString &what)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (text.size() != 44 || !decoded || decoded.decoded.size() != 32 || decoded.decoded.toBase64() != text.toLatin1())
        throw badInput(u"%1 is not a WireGuard key."_s.arg(what));
}

void checkAccountId(const QString &text)
{
    static const QRegularExpression shape(u"^[A-Za-z0-9._:@-]{1,128}$"_s);
    if (!shape.match(text).hasMatch())
        throw badInput(u"The account id is missing or malformed."_s);
}

void checkSessionToken(const QString &text)
{
    static const QRegularExpression shape(u"^[!#-+\\--:<-\\[\\]-~]+$"_s);
    if (text.size() > maxTokenLength || !shape.match(text).hasMatch())
        throw badInput(u"The session value is missing or malformed."_s);
}

void checkBase64(const QString &text, const QString &what)
{
    static const QRegularExpression shape(u"^[A-Za-z0-9+/]*={0,2}$"_s);
    if (text.size() > maxSelectionLength || text.size() % 4 != 0 || !shape.match(text).hasMatch())
        throw badInput(u"%1 is not base64 text."_s.arg(what));
}

void checkExecutablePath(const QString &text, const QString &what)
{
    const bool control = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (!text.startsWith(u'/') || text.size() > maxPathLength || control || text != text.trimmed())
        throw badInput(u"%1 is not an absolute path on one line."_s.arg(what));
}

void checkBypassNetworks(const QString &text)
{
    if (text.isEmpty())
        return;
    for (const QString &entry : text.split(u','))
        checkIpv4Cidr(entry, u"A bypass network"_s, 1, true);
}

} // namespace kavri::store
