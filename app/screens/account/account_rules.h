#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QList>
#include <QString>

namespace kavri {

// One card of the "Your devices" list.
struct DeviceRow
{
    QString id;
    QString name;
    QString subtitle; // "Removed", "This device" or "Registered"
    bool removable = false;

    bool operator==(const DeviceRow &) const = default;
};

// The model's device records, in their order, as the account page lists them.
QList<DeviceRow> deviceRows(const VpnModelState &state);

// The sign-out button's text: it also disconnects while a VPN session is in place.
QString signOutLabel(const VpnModelState &state);

// The text of the "Remove device?" confirmation.
QString removeDeviceQuestion(const QString &deviceName);

} // namespace kavri
