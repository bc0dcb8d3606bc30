#pragma once

#include <QString>

#include <optional>

namespace kavri {

// What the sign-in card says in each of its two steps.
struct SignInTexts
{
    QString title;
    QString explanation;
    QString fieldLabel;
    QString mainButton;
    QString busyLabel; // how the busy bar is announced
};
SignInTexts signInTexts(bool codeEntry, const QString &email);

inline const QString signInHint = QStringLiteral(
    "After you sign in, choose a location and select Connect. Kavri VPN registers this device automatically.");

// The field checks run on submit: the problem to show under the field, or none.
std::optional<QString> emailProblem(const QString &text);
std::optional<QString> codeProblem(const QString &text);

QString resendLabel(int remainingSeconds);
// Seconds left on tick `tick` (1, 2, ...) of a countdown that started at `start`.
int countdownRemaining(int start, int tick);

} // namespace kavri
