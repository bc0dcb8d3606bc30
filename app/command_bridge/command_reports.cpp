/*
 * Turns the model's state and the rows of a leak check into the JSON objects that the dispatcher
 * sends as success answers. The functions keep nothing between calls, and the caller passes in the
 * time, so one report judges protection and the verified exit at the same moment.
 */
#include "command_bridge/command_reports.h"

#include "vpn_model/state_json.h"

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

QJsonValue verifiedExitOf(const VpnModelState &state, qint64 now)
{
    // Without a verified exit at `now` the value is null, not an object with empty fields.
    const std::optional<QString> address = state.verifiedExit(now);
    if (!address)
        return {};
    return QJsonObject{{u"address"_s, *address}, {u"at"_s, instant(state.verifiedAt)}};
}

QJsonValue allowanceOf(const VpnModelState &state)
{
    const std::optional<QJsonObject> device = state.deviceUsage();
    if (!device)
        return {};
    // An expiry that is not a number becomes null, whereas a missing “used” or “allowance” reads
    // as 0.
    const QJsonValue expires = device->value(QLatin1String("expires"));
    return QJsonObject{{u"used"_s, device->value(QLatin1String("used")).toDouble()},
                       {u"allowance"_s, device->value(QLatin1String("allowance")).toDouble()},
                       {u"expires"_s, expires.isDouble() ? expires : QJsonValue()}};
}

} // namespace

QJsonObject statusReport(const VpnModelState &state, bool signedIn, qint64 now)
{
    const QString region = state.shownRegion();
    // Paths kept while the app split is off are left out, so the list holds only apps it applies
    // to.
    const QJsonArray apps =
        state.appSplit.enabled() ? QJsonArray::fromStringList(state.appSplit.paths()) : QJsonArray();
    return {
        {u"phase"_s, enumName(state.phase)},
        {u"signedIn"_s, signedIn},
        {u"busy"_s, state.busy},
        {u"protected"_s, state.isProtected(now)},
        {u"location"_s, QJsonObject{{u"id"_s, region}, {u"name"_s, state.locationName(region)}}},
        {u"verifiedExit"_s, verifiedExitOf(state, now)},
        {u"killSwitch"_s, optionalValue(state.killSwitch)},
        {u"bypass"_s,
         QJsonObject{{u"networks"_s, QJsonArray::fromStringList(state.bypassNetworks)}, {u"apps"_s, apps}}},
        {u"allowance"_s, allowanceOf(state)},
        {u"message"_s, state.message},
    };
}

QJsonObject locationsReport(const VpnModelState &state)
{
    // Marks the targeted location, while statusReport() names the shown one.
    const QString chosen = state.targetRegion();
    return {{u"locations"_s, gatewayList(state.gateways, [&chosen](const VpnGateway &gateway) {
                 return QJsonObject{{u"available"_s, gateway.selectable()}, {u"chosen"_s, gateway.id == chosen}};
             })}};
}

QJsonObject leakCheckReport(const QList<LeakRow> &rows)
{
    QJsonArray list;
    // One failed row makes the whole result false; with no rows it stays true.
    bool passed = true;
    for (const LeakRow &row : rows) {
        list.append(QJsonObject{{u"name"_s, row.name}, {u"passed"_s, row.passed}, {u"seen"_s, row.seen}});
        passed = passed && row.passed;
    }
    return {{u"passed"_s, passed}, {u"rows"_s, list}};
}

} // namespace kavri
