/*
 * Builds the card from the device's usage amounts, any access issue at the given time and the age
 * of the gateway's report. An access issue replaces only the headline, so the bar and the used
 * line still show the amounts.
 */
#include "screens/usage/device_allowance_card.h"

#include "core/data_format.h"
#include "screens/common/usage_amounts.h"

#include <algorithm>
#include <cmath>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

QString accessEndedHeadline(VpnAccessIssue issue)
{
    switch (issue) {
    case VpnAccessIssue::exhausted:
        return u"Data allowance used up"_s;
    case VpnAccessIssue::expired:
        return u"Session expired"_s;
    case VpnAccessIssue::removed:
        return u"Device removed"_s;
    case VpnAccessIssue::unavailable:
        break;
    }
    return u"VPN access unavailable"_s;
}

QString freshnessNote(const VpnModelState &state, qint64 now)
{
    // This has to cover having no reading at all, because the code below dereferences state.usage.
    if (state.usageStale())
        return u"Gateway usage is awaiting an update."_s;
    const QJsonValue reportedAt = state.usage->value(QLatin1String("reported_at"));
    if (!reportedAt.isDouble())
        return u"Gateway-reported usage"_s;
    // Here now is in milliseconds and reported_at in seconds: 1,700,000,012,900 against
    // 1,700,000,000 gives 12. The clamp shows 0 when the local clock is behind the gateway's, and
    // caps old reports at 9999.
    const double age = std::trunc(double(now) / 1000.0 - reportedAt.toDouble());
    return u"Gateway update \u00b7 %1s ago"_s.arg(qint64(std::clamp(age, 0.0, 9999.0)));
}

} // namespace

DeviceAllowanceCard DeviceAllowanceCard::of(const VpnModelState &state, qint64 now)
{
    DeviceAllowanceCard card;
    // Set before the early return, so the card has a footnote without device usage too.
    card.footnote = freshnessNote(state, now);
    const auto device = state.deviceUsage();
    if (!device) {
        card.headline = u"Your device allowance starts when you connect."_s;
        card.usedLine = u"Activates on connection"_s;
        return card;
    }
    const UsageAmounts amounts = UsageAmounts::of(*device);
    const auto issue = state.accessIssue(now);
    card.headline = issue ? accessEndedHeadline(*issue) : bytes(amounts.remaining()) + u" remaining"_s;
    card.usedFraction = amounts.usedFraction();
    card.usedLine = bytes(amounts.used) + u" of "_s + bytes(amounts.allowance) + u" used"_s;
    return card;
}

} // namespace kavri
