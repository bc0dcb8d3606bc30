/*
 * Turns the account object of the usage reading into the texts of one card. The plan field picks
 * the layout: "free" gets the remaining gigabytes and a renewal line, while other values get the
 * amount used out of the allowance. Without a usage reading the account is an empty object, so the
 * second layout applies.
 */
#include "screens/usage/account_usage_card.h"

#include "core/data_format.h"
#include "screens/common/date_time_format.h"
#include "screens/common/usage_amounts.h"

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

// The free plan counts in decimal gigabytes, unlike the rest of the screens.
QString gigabytes(double amount)
{
    // Divides by 10^9, not 2^30: 1,234,000,000 bytes give "1.23".
    return QString::number(amount / 1'000'000'000.0, 'f', 2);
}

QString renewal(const QJsonObject &account, bool twentyFourHourClock)
{
    const QJsonValue expires = account.value(QLatin1String("expires"));
    // Without this check a missing value would read as 0 and show a renewal date around the start
    // of 1970.
    if (!expires.isDouble())
        return u"Your first 30 days start when you register a device."_s;
    // The value is in whole seconds, and a fraction is cut off.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(expires.toDouble())).toLocalTime();
    return u"Renews "_s + shortDate(at) + u" at "_s + clockTime(at, twentyFourHourClock);
}

} // namespace

AccountUsageCard AccountUsageCard::of(const VpnModelState &state, bool twentyFourHourClock)
{
    const QJsonObject account = state.usage ? state.usage->value(QLatin1String("account")).toObject() : QJsonObject();
    const UsageAmounts amounts = UsageAmounts::of(account);
    AccountUsageCard card;
    if (account.value(QLatin1String("plan")) == QLatin1String("free")) {
        card.title = u"Kavri VPN Free"_s;
        card.amountLine = gigabytes(amounts.remaining()) + u" GB of "_s + gigabytes(amounts.allowance) +
            u" GB remaining \u00b7 1 device"_s;
        card.renewalLine = renewal(account, twentyFourHourClock);
    } else {
        card.title = u"Across your account"_s;
        card.amountLine = amounts.allowance == 0
            ? u"Your account allowance is awaiting activation."_s
            : bytes(amounts.used) + u" of "_s + bytes(amounts.allowance) + u" transferred"_s;
    }
    return card;
}

} // namespace kavri
