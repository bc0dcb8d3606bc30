/*
 * Builds the JSON forms of a point in time and of a gateway list.
 */
#include "vpn_model/state_json.h"

using namespace Qt::StringLiterals;

namespace kavri {

QJsonValue instant(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QJsonArray gatewayList(const QList<VpnGateway> &gateways, const std::function<QJsonObject(const VpnGateway &)> &more)
{
    QJsonArray list;
    for (const VpnGateway &gateway : gateways) {
        // `more` must be callable. Its fields go in first, so the gateway's own id and name win
        // over fields of the same name.
        QJsonObject entry = more(gateway);
        entry.insert(u"id"_s, gateway.id);
        entry.insert(u"name"_s, gateway.name);
        list.append(entry);
    }
    return list;
}

} // namespace kavri
