#pragma once

#include "tunnel/traffic_sample.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <deque>

namespace kavri {

// Where the two rate lines of the live traffic chart run in a drawing area of `size`: oldest
// point at the left edge, newest at the right, evenly spaced; both series on one scale whose
// top is the largest rate (at least 1 byte per second), with 4 points free above and below.
struct TrafficChartGeometry
{
    static constexpr double margin = 4;

    QList<QPointF> download;
    QList<QPointF> upload;

    // Empty lines for fewer than two points: there is nothing to draw.
    static TrafficChartGeometry of(const std::deque<TrafficRate> &history, QSizeF size);
};

} // namespace kavri
