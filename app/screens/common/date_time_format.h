#pragma once

#include <QDateTime>
#include <QString>

namespace kavri {

// Dates and times as the screens write them, always in English and in local time.
//   longDate:  "Jan 5, 2026"
//   shortDate: "Mon, Jan 5"
//   clockTime: "5:04 PM" (midnight and noon as 12), or "17:04" with a 24-hour preference
QString longDate(const QDateTime &at);
QString shortDate(const QDateTime &at);
QString clockTime(const QDateTime &at, bool twentyFourHour = false);

// Whether the system's short time format counts hours to 24 (has no AM/PM marker).
bool systemUsesTwentyFourHourClock();

} // namespace kavri
