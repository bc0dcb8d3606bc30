/*
 * Loads the ruleset for a policy into the kernel through the nft helper and remembers how the
 * kernel lists it afterwards. inForce() takes the same listing again and compares the two as
 * bytes. The comparison uses the kernel's own listing, not the text sent, because nft prints rules
 * in its own form.
 */
#include "firewall.h"

#include "helper_runner.h"
#include "sentence_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavri::tunneld {

namespace {

const QStringList ourFamilies{QStringLiteral("inet"), QStringLiteral("arp")};

// Handles and packet counts change without the rules changing.
QJsonValue withoutVolatileParts(const QJsonValue &value)
{
    // Works through nested arrays and objects: {"counter": {"packets": 3, "bytes": 180}} becomes
    // {"counter": {}}, so passing traffic does not look like a changed rule.
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(withoutVolatileParts(item));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (const char *key : {"handle", "packets", "bytes", "metainfo"})
        object.remove(QLatin1String(key));
    for (auto it = object.begin(); it != object.end(); ++it)
        *it = withoutVolatileParts(*it);
    return object;
}

} // namespace

void Firewall::apply(const FirewallPolicy &policy)
{
    // Cleared first, so that if loading or reading back fails, inForce() cannot return true until
    // a later apply() succeeds.
    m_applied.reset();
    if (!m_runner.run(helper::nft, {QStringLiteral("-f"), QStringLiteral("-")}, firewallRuleset(policy)).succeeded)
        throw TunnelError(QStringLiteral("The firewall rules could not be applied."));
    m_applied = readBack();
    if (!m_applied)
        throw TunnelError(QStringLiteral("The firewall rules in force could not be read."));
}

std::optional<QByteArray> Firewall::readBack()
{
    const HelperResult tables =
        m_runner.run(helper::nft, {QStringLiteral("-j"), QStringLiteral("list"), QStringLiteral("tables")});
    if (!tables.succeeded)
        return std::nullopt;
    QJsonArray ours;
    for (const QJsonValue &entry : QJsonDocument::fromJson(tables.output).object().value(u"nftables").toArray()) {
        const QJsonObject table = entry.toObject().value(u"table").toObject();
        const QString family = table.value(u"family").toString();
        if (table.value(u"name").toString() != firewallTable || !ourFamilies.contains(family))
            continue;
        const HelperResult listed = m_runner.run(
            helper::nft,
            {QStringLiteral("-j"), QStringLiteral("list"), QStringLiteral("table"), family, firewallTable});
        if (!listed.succeeded)
            return std::nullopt;
        ours.append(withoutVolatileParts(QJsonDocument::fromJson(listed.output).object().value(u"nftables")));
    }
    // With none of the daemon's tables present this is "[]", a valid reading that differs from
    // nullopt; a policy that enforces nothing therefore still compares as in force.
    return QJsonDocument(ours).toJson(QJsonDocument::Compact);
}

bool Firewall::inForce()
{
    const std::optional<QByteArray> now = readBack();
    if (!now)
        throw TunnelError(QStringLiteral("The firewall rules in force could not be read."));
    return m_applied && *now == *m_applied;
}

} // namespace kavri::tunneld
