/*
 * Reads both amounts from a JSON record and derives the rest and the used share, kept within
 * bounds.
 */
#include "screens/common/usage_amounts.h"

#include <algorithm>

namespace kavri {

UsageAmounts UsageAmounts::of(const QJsonObject &record)
{
    return {record.value(QLatin1String("used")).toDouble(), record.value(QLatin1String("allowance")).toDouble()};
}

double UsageAmounts::remaining() const
{
    return std::max(0.0, allowance - used);
}

double UsageAmounts::usedFraction() const
{
    // 150 used of 100 gives 1.0, not 1.5.
    return allowance > 0 ? std::clamp(used / allowance, 0.0, 1.0) : 0.0;
}

} // namespace kavri
