/*
 * Fills the session card from the session's end and the device's usage record, leaving a text
 * empty when its data is missing.
 */
#include "screens/connection/session_summary.h"

#include "core/data_format.h"
#include "screens/common/date_time_format.h"
#include "screens/common/usage_amounts.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// UsageAmounts::of reads a missing amount as 0, which would show a false remainder, so both must
// be JSON numbers.
bool holdsBothAmounts(const QJsonObject &device)
{
    return device.value(QLatin1String("used")).isDouble() && device.value(QLatin1String("allowance")).isDouble();
}

} // namespace

SessionSummary SessionSummary::of(const VpnModelState &state, qint64 now)
{
    SessionSummary summary;
    const QDateTime ends = state.sessionExpiresAt();
    const auto device = state.deviceUsage();
    // Either piece of data is enough to show the card.
    summary.visible = state.isProtected(now) && (ends.isValid() || device);
    if (!summary.visible)
        return summary;
    if (ends.isValid())
        summary.ends = u"Ends "_s + longDate(ends) + u" at "_s + clockTime(ends);
    if (device && holdsBothAmounts(*device)) {
        summary.remaining = bytes(UsageAmounts::of(*device).remaining()) + u" remaining"_s;
        if (state.usageStale())
            summary.remaining += u" \u00b7 Last reported"_s;
    }
    return summary;
}

} // namespace kavri
