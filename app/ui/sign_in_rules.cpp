/*
 * Supplies the sign-in card's wording, field checks and countdown arithmetic as functions that
 * keep no state between calls. The checks return the message to show, or nothing when the text
 * passes.
 */
#include "ui/sign_in_rules.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kavri {

SignInTexts signInTexts(bool codeEntry, const QString &email)
{
    if (codeEntry)
        return {u"Check your email"_s,
                u"Enter the six-digit code sent to "_s + email + u". It expires in 10 minutes."_s, u"Six-digit code"_s,
                u"Sign in"_s, u"Checking sign-in request"_s};
    return {u"Sign in to Kavri VPN"_s, u"We\u2019ll send you a six-digit sign-in code."_s, u"Email address"_s,
            u"Send sign-in code"_s, u"Requesting a code"_s};
}

std::optional<QString> emailProblem(const QString &text)
{
    // Blanks around the address are forgiven for the check only; the caller's text stays as typed.
    const QString address = text.trimmed();
    const bool hasBlank = std::any_of(address.cbegin(), address.cend(), [](QChar c) { return c.isSpace(); });
    const qsizetype at = address.indexOf(u'@');
    const bool oneAt = at > 0 && address.count(u'@') == 1;
    bool dotInside = false;
    if (oneAt) {
        const QString domain = address.mid(at + 1);
        for (qsizetype i = 1; i + 1 < domain.size() && !dotInside; ++i)
            dotInside = domain.at(i) == u'.';
    }
    if (hasBlank || !oneAt || !dotInside)
        return u"Enter your email address."_s;
    return std::nullopt;
}

std::optional<QString> codeProblem(const QString &text)
{
    static const QRegularExpression sixDigits(u"^[0-9]{6}$"_s);
    if (!sixDigits.match(text).hasMatch())
        return u"Enter the six-digit code."_s;
    return std::nullopt;
}

QString resendLabel(int remainingSeconds)
{
    if (remainingSeconds >= 1)
        return u"Resend in %1s"_s.arg(remainingSeconds);
    return u"Resend code"_s;
}

int countdownRemaining(int start, int tick)
{
    // Ticks past the end stay at 0: a start of 30 gives 1 at tick 29, and 0 at tick 30 and after.
    return std::max(start - tick, 0);
}

} // namespace kavri
