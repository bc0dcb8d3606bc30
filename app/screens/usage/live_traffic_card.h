#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// What the "Live traffic" card shows for the model's state.
struct LiveTrafficCard
{
    Q_GADGET
    QML_VALUE_TYPE(liveTrafficCard)
    Q_PROPERTY(bool readingsUnavailable MEMBER readingsUnavailable)
    Q_PROPERTY(QString download MEMBER download)
    Q_PROPERTY(QString upload MEMBER upload)
    Q_PROPERTY(bool showChart MEMBER showChart)
    Q_PROPERTY(QString chartPlaceholder MEMBER chartPlaceholder)
    Q_PROPERTY(QString downloaded MEMBER downloaded)
    Q_PROPERTY(QString uploaded MEMBER uploaded)

public:
    bool readingsUnavailable = false;
    QString download; // rate figures, "—" without a current rate
    QString upload;
    bool showChart = false;
    QString chartPlaceholder; // the line shown instead of the chart
    // Totals of the current tunnel ("Downloaded  1.5 MiB"), "—" without a connected reading.
    QString downloaded;
    QString uploaded;

    static LiveTrafficCard of(const VpnModelState &state);
};

} // namespace kavri
