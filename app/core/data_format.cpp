#include "core/data_format.h"

#include <array>
#include <cmath>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

constexpr double unitStep = 1024;

// std::round rounds halves away from zero, which is what the figures promise.
QString rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::round(value * scale) / scale, 'f', decimals);
}

} // namespace

QString bytes(double amount)
{
    if (amount < unitStep)
        return rounded(amount, 0) + u" B"_s;
    static const std::array units{u"KiB"_s, u"MiB"_s, u"GiB"_s, u"TiB"_s};
    double value = amount / unitStep;
    std::size_t unit = 0;
    while (value >= unitStep && unit + 1 < units.size()) {
        value /= unitStep;
        ++unit;
    }
    // The decimal is dropped from 100 on, judged before rounding: 99.96 KiB reads "100.0 KiB".
    return rounded(value, value < 100 ? 1 : 0) + u' ' + units[unit];
}

QString speed(std::optional<double> bytesPerSecond)
{
    if (!bytesPerSecond)
        return u"\u2014"_s;
    return bytes(*bytesPerSecond) + u"/s"_s;
}

} // namespace kavri
