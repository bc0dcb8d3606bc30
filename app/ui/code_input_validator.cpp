/*
 * Judges the sign-in code as it is typed: "123" or nothing is Intermediate, "123456" Acceptable,
 * "12a" or a seventh digit Invalid.
 */
#include "ui/code_input_validator.h"

#include <algorithm>

namespace kavri {

QValidator::State CodeInputValidator::validate(QString &input, int &) const
{
    const bool digitsOnly = std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digitsOnly || input.size() > 6)
        return Invalid;
    return input.size() == 6 ? Acceptable : Intermediate;
}

} // namespace kavri
