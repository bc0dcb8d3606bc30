/*
 * Turns the client's JSON answer into the text a person reads and into the exit code a script
 * tests. The verb decides first: locations and leak checks have their own tables, any other result
 * that holds a phase is printed as a status, and the rest comes down to its message. The functions
 * keep no state and read leniently: a missing field turns into an empty text, false, zero or a
 * word such as "unknown", so a partial answer still prints.
 */
#include "answer_text.h"

#include "core/data_format.h"

#include <QDateTime>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

// Being connected is kept apart from being verified, so the phase alone never reads as protection.
QString phaseText(const QString &phase, bool isProtected)
{
    if (phase == u"connected")
        return isProtected ? u"Connected and verified"_s : u"Connected, not verified"_s;
    if (phase == u"blocked")
        return u"Blocked: protection is not verified"_s;
    // Other phases are shown with a capital, "connecting" as "Connecting". The empty case must be
    // caught first, since first(1) needs at least one character.
    return phase.isEmpty() ? u"Unknown"_s : phase.first(1).toUpper() + phase.mid(1);
}

// A null or missing flag gives "unknown", so a state that was not reported is not shown as off.
QString onOff(const QJsonValue &flag)
{
    if (!flag.isBool())
        return u"unknown"_s;
    return flag.toBool() ? u"on"_s : u"off"_s;
}

QString joined(const QJsonValue &list)
{
    QStringList items;
    for (const QJsonValue &item : list.toArray())
        items.append(item.toString());
    return items.join(u", "_s);
}

// Names only the lists that have entries: networks A and B with app C give "networks A, B; apps
// C", and two empty lists give "none".
QString bypassText(const QJsonObject &bypass)
{
    QStringList parts;
    if (!bypass.value(QLatin1String("networks")).toArray().isEmpty())
        parts.append(u"networks "_s + joined(bypass.value(QLatin1String("networks"))));
    if (!bypass.value(QLatin1String("apps")).toArray().isEmpty())
        parts.append(u"apps "_s + joined(bypass.value(QLatin1String("apps"))));
    return parts.isEmpty() ? u"none"_s : parts.join(u"; "_s);
}

// Anything but an object, such as null or a missing field, means that no allowance window has
// begun.
QString allowanceText(const QJsonValue &allowance)
{
    if (!allowance.isObject())
        return u"starts when you connect"_s;
    const QJsonObject record = allowance.toObject();
    // The window's own figures, so both say the same.
    QString text = u"%1 of %2 used"_s.arg(bytes(record.value(QLatin1String("used")).toDouble()),
                                          bytes(record.value(QLatin1String("allowance")).toDouble()));
    const QJsonValue expires = record.value(QLatin1String("expires"));
    // Seconds since the epoch, printed in UTC so the text does not depend on the machine's time
    // zone. Without a number the end is left out.
    if (expires.isDouble()) {
        text += u", until "_s +
            QDateTime::fromSecsSinceEpoch(qint64(expires.toDouble()), Qt::UTC).toString(u"yyyy-MM-dd HH:mm 'UTC'"_s);
    }
    return text;
}

// Labels are padded to 15 columns so the values line up; a new line needs the same width. A
// missing "protected" or "signedIn" counts as false, which gives the more cautious text.
QString statusText(const QJsonObject &status)
{
    const QJsonObject location = status.value(QLatin1String("location")).toObject();
    QString text = u"Status:        %1\n"_s.arg(
        phaseText(status.value(QLatin1String("phase")).toString(), status.value(QLatin1String("protected")).toBool()));
    if (!status.value(QLatin1String("signedIn")).toBool())
        text += u"Account:       not signed in (“kavri show” opens the window)\n"_s;
    // Both values go through one arg call, so a location name that itself contains "%2" is printed
    // as it stands.
    text += u"Location:      %1 (%2)\n"_s.arg(location.value(QLatin1String("name")).toString(),
                                              location.value(QLatin1String("id")).toString());
    const QJsonValue exit = status.value(QLatin1String("verifiedExit"));
    if (exit.isObject()) {
        // A time with an offset is converted: 12:00 at +02:00 prints as 10:00 UTC.
        const QDateTime at = QDateTime::fromString(exit[QLatin1String("at")].toString(), Qt::ISODate);
        text += u"Verified exit: %1 at %2\n"_s.arg(exit[QLatin1String("address")].toString(),
                                                   at.toUTC().toString(u"yyyy-MM-dd HH:mm:ss 'UTC'"_s));
    }
    text += u"Kill switch:   %1\n"_s.arg(onOff(status.value(QLatin1String("killSwitch"))));
    text += u"Bypass:        %1\n"_s.arg(bypassText(status.value(QLatin1String("bypass")).toObject()));
    text += u"Allowance:     %1\n"_s.arg(allowanceText(status.value(QLatin1String("allowance"))));
    const QString message = status.value(QLatin1String("message")).toString();
    if (!message.isEmpty())
        text += u"Message:       %1\n"_s.arg(message);
    return text;
}

QString locationsText(const QJsonObject &result)
{
    QString text;
    for (const QJsonValue &entry : result.value(QLatin1String("locations")).toArray()) {
        const QJsonObject location = entry.toObject();
        // A negative width pads on the right: a 12-character id gets eight spaces, while one over
        // 20 characters is kept whole and shifts its row.
        text += u"%1 %2%3%4\n"_s.arg(location.value(QLatin1String("chosen")).toBool() ? u'*' : u' ')
                    .arg(location.value(QLatin1String("id")).toString(), -20)
                    .arg(location.value(QLatin1String("name")).toString())
                    .arg(location.value(QLatin1String("available")).toBool() ? QString() : u" (unavailable)"_s);
    }
    return text;
}

QString leakCheckText(const QJsonObject &result)
{
    QString text;
    for (const QJsonValue &entry : result.value(QLatin1String("rows")).toArray()) {
        const QJsonObject row = entry.toObject();
        // The verdict has seven columns, one more than "Passed" or "Failed". A row without
        // "passed" counts as failed.
        text += u"%1 %2 %3\n"_s.arg(row.value(QLatin1String("name")).toString(), -12)
                    .arg(row.value(QLatin1String("passed")).toBool() ? u"Passed"_s : u"Failed"_s, -7)
                    .arg(row.value(QLatin1String("seen")).toString());
    }
    return text;
}

} // namespace

// Only an explicit false in "passed" fails a successful answer. A verb without that field compares
// an undefined value with false, which differs, and so gives 0.
int exitCodeOf(const CommandAnswer &answer)
{
    return answer.ok && answer.result.value(QLatin1String("passed")) != QJsonValue(false) ? 0 : 1;
}

QString answerText(const QString &verb, const QJsonObject &result)
{
    if (verb == u"locations")
        return locationsText(result);
    if (verb == u"check")
        return leakCheckText(result);
    if (result.contains(QLatin1String("phase")))
        return statusText(result);
    // Without a message nothing is printed, not even an empty line.
    const QString message = result.value(QLatin1String("message")).toString();
    return message.isEmpty() ? QString() : message + u"\n"_s;
}

} // namespace kavri
