#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// What the "Device allowance" card shows for the model's state at `now`.
struct DeviceAllowanceCard
{
    Q_GADGET
    QML_VALUE_TYPE(deviceAllowanceCard)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(double usedFraction MEMBER usedFraction)
    Q_PROPERTY(QString usedLine MEMBER usedLine)
    Q_PROPERTY(QString footnote MEMBER footnote)

public:
    QString headline;
    double usedFraction = 0; // of the progress bar, 0 to 1
    QString usedLine;
    QString footnote;

    static DeviceAllowanceCard of(const VpnModelState &state, qint64 now);
};

} // namespace kavri
