#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaEnum>

#include <functional>
#include <optional>

namespace kavri {

// The session state's parts as JSON, written alike in the diagnostics and in `kavri`'s answers.

// An enumerator's name in the code: "connected", "killSwitch".
template<typename Enum>
QString enumName(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

// The value, or null while there is none.
template<typename T>
QJsonValue optionalValue(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The time in UTC, "2026-12-31T20:45:01Z"; null when it is not set.
QJsonValue instant(const QDateTime &time);

// Each gateway as {"id", "name"} and the fields `more` gives for it.
QJsonArray gatewayList(const QList<VpnGateway> &gateways, const std::function<QJsonObject(const VpnGateway &)> &more);

} // namespace kavri
