#pragma once

#include <QJsonObject>

namespace kavri {

// The "used" and "allowance" of a usage record in bytes; a missing one counts as 0.
struct UsageAmounts
{
    double used = 0;
    double allowance = 0;

    static UsageAmounts of(const QJsonObject &record);
    // Never negative, also when more was used than allowed.
    double remaining() const;
    // Share of the allowance used, 0 to 1; 0 while there is no allowance.
    double usedFraction() const;
};

} // namespace kavri
