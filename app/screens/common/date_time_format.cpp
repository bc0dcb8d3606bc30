/*
 * Converts a point in time to local time and writes it with one fixed US English locale, whatever
 * the system language is.
 */
#include "screens/common/date_time_format.h"

#include <QLocale>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString local(const QDateTime &at, const QString &format)
{
    return english().toString(at.toLocalTime(), format);
}

} // namespace

QString longDate(const QDateTime &at)
{
    return local(at, u"MMM d, yyyy"_s);
}

QString shortDate(const QDateTime &at)
{
    return local(at, u"ddd, MMM d"_s);
}

QString clockTime(const QDateTime &at, bool twentyFourHour)
{
    return local(at, twentyFourHour ? u"HH:mm"_s : u"h:mm AP"_s);
}

bool systemUsesTwentyFourHourClock()
{
    // Qt marks AM/PM in a format as AP or ap, so "h:mm AP" contains an a and "HH:mm" does not.
    return !QLocale::system().timeFormat(QLocale::ShortFormat).contains(u'a', Qt::CaseInsensitive);
}

} // namespace kavri
