#include "wireguard_profile.h"

#include "input_checks.h"
#include "store_failure.h"

#include <QJsonArray>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kavri::store {

namespace {

QString requiredText(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (!value.isString())
        throw badInput(u"The assignment has no \"%1\" text."_s.arg(key));
    return value.toString();
}

QString optionalText(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw badInput(u"The assignment's \"%1\" is not text."_s.arg(key));
    return value.toString();
}

// "a, b" or "a,b" → {"a", "b"}; each entry checked by `check`.
template<typename Check>
QString checkedList(const QString &text, Check check)
{
    QStringList entries;
    for (const QString &entry : text.split(u','))
        entries.append(entry.trimmed());
    for (const QString &entry : entries)
        check(entry);
    return entries.join(u',');
}

} // namespace

WireGuardProfile WireGuardProfile::fromAssignment(const QJsonObject &assignment, const QString &privateKey)
{
    WireGuardProfile profile;
    profile.m_privateKey = privateKey;

    profile.m_address = requiredText(assignment, u"address"_s);
    checkIpv4Cidr(profile.m_address, u"The tunnel address"_s);
    profile.m_endpoint = requiredText(assignment, u"endpoint"_s);
    checkIpv4Endpoint(profile.m_endpoint, u"The gateway endpoint"_s);
    profile.m_peerKey = requiredText(assignment, u"gateway_public_key"_s);
    checkWireGuardKey(profile.m_peerKey, u"The gateway's public key"_s);

    const QString allowed = optionalText(assignment, u"allowed_ips"_s);
    profile.m_allowedIps = checkedList(allowed.isEmpty() ? u"0.0.0.0/0"_s : allowed,
                                       [](const QString &entry) { checkCidr(entry, u"An allowed subnet"_s); });
    if (const QString dns = optionalText(assignment, u"dns"_s); !dns.isEmpty()) {
        profile.m_dns = checkedList(dns, [](const QString &entry) {
            if (!isIpv4(entry))
                throw badInput(u"A DNS server is not an IPv4 address."_s);
        });
    }
    profile.m_bypassNetworks = optionalText(assignment, u"bypass_networks"_s);
    checkBypassNetworks(profile.m_bypassNetworks);

    const QJsonValue apps = assignment.value(u"bypass_apps"_s);
    if (!apps.isUndefined() && !apps.isNull()) {
        if (!apps.isArray())
            throw badInput(u"The bypass applications are not a list."_s);
        for (const QJsonValue &app : apps.toArray()) {
            if (!app.isString())
                throw badInput(u"A bypass application is not a path."_s);
            checkExecutablePath(app.toString(), u"A bypass application"_s);
            profile.m_bypassApps.append(app.toString());
        }
    }
    return profile;
}

QByteArray WireGuardProfile::text() const
{
    QString out;
    out += u"[Interface]\n"_s;
    out += u"PrivateKey = %1\n"_s.arg(m_privateKey);
    out += u"Address = %1\n"_s.arg(m_address);
    if (!m_dns.isEmpty())
        out += u"DNS = %1\n"_s.arg(m_dns);
    if (!m_bypassNetworks.isEmpty())
        out += u"BypassNetworks = %1\n"_s.arg(m_bypassNetworks);
    for (const QString &app : m_bypassApps)
        out += u"BypassApp = %1\n"_s.arg(app);
    out += u"\n[Peer]\n"_s;
    out += u"PublicKey = %1\n"_s.arg(m_peerKey);
    out += u"Endpoint = %1\n"_s.arg(m_endpoint);
    out += u"AllowedIPs = %1\n"_s.arg(m_allowedIps);
    return out.toUtf8();
}

} // namespace kavri::store
