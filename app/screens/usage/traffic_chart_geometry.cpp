/*
 * Works in two passes over the history: the first finds the shared scale, the second places a
 * point of each line per rate.
 */
#include "screens/usage/traffic_chart_geometry.h"

#include <algorithm>

namespace kavri {

TrafficChartGeometry TrafficChartGeometry::of(const std::deque<TrafficRate> &history, QSizeF size)
{
    TrafficChartGeometry lines;
    const auto count = qsizetype(history.size());
    // Also keeps the division by count - 1 below from dividing by zero.
    if (count < 2)
        return lines;
    // Starting at 1 avoids a division by zero when all rates are 0.
    double top = 1.0;
    for (const TrafficRate &rate : history)
        top = std::max({top, rate.download, rate.upload});
    const double w = size.width();
    const double h = size.height();
    // With height 108 and top 200, a rate of 200 lands at y = 4 and 0 at y = 104.
    const auto y = [&](double value) { return h - margin - value * (h - 2 * margin) / top; };
    lines.download.reserve(count);
    lines.upload.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double x = double(i) * w / double(count - 1);
        const TrafficRate &rate = history[std::size_t(i)];
        lines.download.append(QPointF(x, y(rate.download)));
        lines.upload.append(QPointF(x, y(rate.upload)));
    }
    return lines;
}

} // namespace kavri
