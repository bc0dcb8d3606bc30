/*
 * Turns the text of the settings file into a DaemonSettings, starting from the struct's defaults
 * and overwriting a field for each key found. Values are checked and names resolved to ids while
 * parsing, so the rest of the daemon works with numbers and checked paths. The first bad line
 * throws SettingsError through fail(), and no half-filled settings reach the caller.
 */
#include "daemon_settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <grp.h>
#include <pwd.h>

namespace kavri::tunneld {

namespace {

[[noreturn]] void fail(const QString &sentence)
{
    throw SettingsError(sentence.toStdString());
}

// Accepts decimal, or hexadecimal after "0x": "0x10" gives 16, while "010" is decimal and gives
// 10. Empty text, a negative number or one too large for 32 bits gives nullopt.
std::optional<uint> parseNumber(const QString &text)
{
    bool ok = false;
    const uint value = text.startsWith(u"0x") ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

// A number is taken as the id without a lookup, so "1000" works even when no such account exists;
// other text must be a known user name.
uid_t resolveUser(const QString &name)
{
    if (const auto number = parseNumber(name))
        return uid_t(*number);
    const passwd *entry = getpwnam(name.toLocal8Bit().constData());
    if (!entry)
        fail(QStringLiteral("AllowedUsers names the unknown user %1.").arg(name));
    return entry->pw_uid;
}

gid_t resolveGroup(const QString &key, const QString &name)
{
    if (const auto number = parseNumber(name))
        return gid_t(*number);
    const group *entry = getgrnam(name.toLocal8Bit().constData());
    if (!entry)
        fail(QStringLiteral("%1 names the unknown group %2.").arg(key, name));
    return entry->gr_gid;
}

QString absolutePath(const QString &key, const QString &value)
{
    // cleanPath must leave the value unchanged, which rejects "/run//a", "/run/../a" and a
    // trailing slash as in "/run/a/".
    if (!value.startsWith(u'/') || QDir::cleanPath(value) != value)
        fail(QStringLiteral("%1 must be a plain absolute path.").arg(key));
    return value;
}

quint32 positiveNumber(const QString &key, const QString &value)
{
    const auto number = parseNumber(value);
    if (!number || *number == 0)
        fail(QStringLiteral("%1 must be a positive number.").arg(key));
    return *number;
}

} // namespace

DaemonSettings parseDaemonSettings(const QByteArray &text)
{
    // One leading character plus up to 14 more makes 15, the longest interface name Linux takes.
    // The pattern also keeps out quotes and spaces, as the firewall rules place the name between
    // double quotes.
    static const QRegularExpression interfacePattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{0,14}$"));
    DaemonSettings settings;
    for (QString line : QString::fromUtf8(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // A missing '=' gives -1 and a line that starts with '=' gives 0; both lack a key. The
        // first '=' splits the line, so a value may contain further ones. A '#' counts as a
        // comment only at the start of a line; after a value it belongs to the value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            fail(QStringLiteral("The line \"%1\" is not a setting.").arg(line));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"SocketPath") {
            settings.socketPath = absolutePath(key, value);
        } else if (key == u"SocketGroup") {
            settings.socketGroup = value.isEmpty() ? std::nullopt : std::optional<gid_t>(resolveGroup(key, value));
        } else if (key == u"AllowedUsers") {
            // A repeated AllowedUsers line replaces the earlier one instead of adding to it, as
            // with the other keys, where the last line wins.
            settings.allowedUsers.clear();
            settings.allowedGroups.clear();
            for (const QString &entry : value.split(u',', Qt::SkipEmptyParts)) {
                const QString name = entry.trimmed();
                if (name.startsWith(u'@'))
                    settings.allowedGroups << resolveGroup(key, name.mid(1));
                else
                    settings.allowedUsers << resolveUser(name);
            }
        } else if (key == u"StateDir") {
            settings.stateDir = absolutePath(key, value);
        } else if (key == u"ResolvConf") {
            settings.resolvConf = value.isEmpty() ? QString() : absolutePath(key, value);
        } else if (key == u"Interface") {
            if (!interfacePattern.match(value).hasMatch())
                fail(QStringLiteral(
                    "Interface must be a network interface name of at most 15 letters, digits, '_' or '-'."));
            settings.interfaceName = value;
        } else if (key == u"FirewallMark") {
            settings.firewallMark = positiveNumber(key, value);
        } else if (key == u"RoutingTable") {
            settings.routingTable = positiveNumber(key, value);
            // Also the first rule priority, which must stay clear of the system's tables and
            // come before the main table's rule.
            if (settings.routingTable < 1000 || settings.routingTable > 32000)
                fail(QStringLiteral("RoutingTable must be between 1000 and 32000."));
        } else {
            // An unknown key is an error, so a misspelt one stops the start instead of quietly
            // leaving the default in place.
            fail(QStringLiteral("%1 is not a setting of this service.").arg(key));
        }
    }
    return settings;
}

} // namespace kavri::tunneld
