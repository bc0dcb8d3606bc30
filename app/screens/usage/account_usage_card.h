#pragma once

#include "vpn_model/vpn_model_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// What the account card of the usage page shows.
struct AccountUsageCard
{
    Q_GADGET
    QML_VALUE_TYPE(accountUsageCard)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString amountLine MEMBER amountLine)
    Q_PROPERTY(QString renewalLine MEMBER renewalLine)

public:
    QString title;
    QString amountLine;
    QString renewalLine; // free plan only; empty otherwise

    static AccountUsageCard of(const VpnModelState &state, bool twentyFourHourClock);
};

} // namespace kavri
