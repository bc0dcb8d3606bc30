/*
 * Derives the account page's rows and texts from a given state, keeping nothing between calls.
 */
#include "screens/account/account_rules.h"

#include <QJsonObject>

namespace kavri {

using namespace Qt::StringLiterals;

QList<DeviceRow> deviceRows(const VpnModelState &state)
{
    QList<DeviceRow> rows;
    for (const QJsonValue &value : state.devices) {
        const QJsonObject device = value.toObject();
        const QJsonValue revokedAt = device.value("revoked_at"_L1);
        // A missing revoked_at and a null one both mean that the device is still registered; any
        // other value marks it as removed.
        const bool removed = !revokedAt.isUndefined() && !revokedAt.isNull();
        DeviceRow row;
        row.id = device.value("id"_L1).toString();
        row.name = device.value("name"_L1).toString();
        // Removal is tested first, so this computer's own record reads "Removed" once it is
        // revoked.
        if (removed)
            row.subtitle = u"Removed"_s;
        else if (state.deviceId && row.id == *state.deviceId)
            row.subtitle = u"This device"_s;
        else
            row.subtitle = u"Registered"_s;
        row.removable = !removed;
        rows.append(row);
    }
    return rows;
}

QString signOutLabel(const VpnModelState &state)
{
    return state.canDisconnect() ? u"Disconnect and sign out"_s : u"Sign out"_s;
}

QString removeDeviceQuestion(const QString &deviceName)
{
    return u"Remove "_s + deviceName + u" from your account? Its VPN access will be revoked."_s;
}

} // namespace kavri
