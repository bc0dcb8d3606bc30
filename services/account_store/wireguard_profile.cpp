/*
 * Turns an assignment and the account's private key into a tunnel profile. Values are first read
 * as required or optional text, then passed to the check for their kind; comma-separated lists
 * share one helper that also limits their length. The first value that fails throws, so the caller
 * gets a complete profile or none.
 */
#include "wireguard_profile.h"

#include "input_checks.h"
#include "store_failure.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kavri::store {

namespace {

QString requiredText(const QJsonObject &record, const QString &key)
{
    // A missing member, a null and a number are all refused here; empty text passes and is left to
    // the value's own check.
    const QJsonValue value = record.value(key);
    if (!value.isString())
        throw badInput(u"The assignment has no \"%1\" text."_s.arg(key));
    return value.toString();
}

QString optionalText(const QJsonObject &record, const QString &key)
{
    // Missing, null and empty text all come back empty, which callers take as "not given". Another
    // type is an error, not an absence.
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw badInput(u"The assignment's \"%1\" is not text."_s.arg(key));
    return value.toString();
}

// The entry without the spaces around it; a line end stays, for the entry's check to refuse.
QString withoutSpaces(QStringView entry)
{
    while (entry.startsWith(u' '))
        entry = entry.sliced(1);
    while (entry.endsWith(u' '))
        entry.chop(1);
    return entry.toString();
}

// "a, b" or "a,b" → each entry read by `check`; `what` names the entries when there are more
// than the profile reader takes.
template<typename Check>
auto checkedList(const QString &text, const QString &what, Check check)
{
    // split keeps empty parts: "a,,b" gives three entries, and the blank one goes to the check
    // instead of being dropped. Empty text would give one blank entry, so callers deal with that
    // case first.
    const QStringList items = text.split(u',');
    if (items.size() > maxProfileListEntries)
        throw badInput(u"There are more than %1 %2."_s.arg(maxProfileListEntries).arg(what));
    // The element type is whatever the check returns, such as a network or an address.
    QList<decltype(check(text))> entries;
    for (const QString &item : items)
        entries.append(check(withoutSpaces(item)));
    return entries;
}

} // namespace

WireGuardProfile WireGuardProfile::fromAssignment(const QJsonObject &assignment, const QString &privateKey)
{
    WireGuardProfile profile;
    TunnelProfile &out = profile.m_profile;
    out.privateKey = checkWireGuardKey(privateKey, u"The device key"_s);

    // On /0 the tunnel's own subnet would be the whole internet.
    out.address = checkIpv4Cidr(requiredText(assignment, u"address"_s), u"The tunnel address"_s, 1);
    const Ipv4Endpoint endpoint = checkIpv4Endpoint(requiredText(assignment, u"endpoint"_s), u"The gateway endpoint"_s);
    out.endpointAddress = endpoint.address;
    out.endpointPort = endpoint.port;
    out.peerPublicKey =
        checkWireGuardKey(requiredText(assignment, u"gateway_public_key"_s), u"The gateway's public key"_s);

    const QString allowed = optionalText(assignment, u"allowed_ips"_s);
    // Written as networks, host bits cleared, as the profile reader and WireGuard read them.
    out.allowedIps =
        checkedList(allowed.isEmpty() ? u"0.0.0.0/0"_s : allowed, u"allowed subnets"_s,
                    [](const QString &entry) { return checkIpv4Cidr(entry, u"An allowed subnet"_s).network(); });
    if (const QString dns = optionalText(assignment, u"dns"_s); !dns.isEmpty())
        out.dns = checkedList(dns, u"DNS servers"_s,
                              [](const QString &entry) { return checkIpv4Address(entry, u"A DNS server"_s); });
    // The same check that SaveBypass runs before storing a list, so the two agree on what is
    // accepted.
    out.bypassNetworks = checkBypassNetworks(optionalText(assignment, u"bypass_networks"_s));

    const QJsonValue apps = assignment.value(u"bypass_apps"_s);
    if (!apps.isUndefined() && !apps.isNull()) {
        if (!apps.isArray())
            throw badInput(u"The bypass applications are not a list."_s);
        // Counted before the loop, so an overlong list is refused without checking its paths.
        if (apps.toArray().size() > maxProfileListEntries)
            throw badInput(u"There are more than %1 bypass applications."_s.arg(maxProfileListEntries));
        for (const QJsonValue &app : apps.toArray()) {
            if (!app.isString())
                throw badInput(u"A bypass application is not a path."_s);
            checkExecutablePath(app.toString(), u"A bypass application"_s);
            out.bypassApps.append(app.toString());
        }
    }
    // Measured on the finished text, because the limits on the number of entries do not limit how
    // long each path is.
    if (profile.text().size() > maxProfileBytes)
        throw badInput(u"The connection profile would be larger than %1 bytes."_s.arg(maxProfileBytes));
    return profile;
}

} // namespace kavri::store
