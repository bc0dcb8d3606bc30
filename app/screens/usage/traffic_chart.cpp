#include "screens/usage/traffic_chart.h"

#include "screens/usage/traffic_chart_geometry.h"
#include "ui/repaint_on_change.h"
#include "vpn_model/vpn_model.h"

#include <QPainter>

namespace kavri {

TrafficChart::TrafficChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TrafficChart::setModel(VpnModel *model)
{
    if (m_model == model)
        return;
    QObject::disconnect(m_modelConnection);
    m_model = model;
    if (m_model)
        m_modelConnection = QObject::connect(m_model, &VpnModel::changed, this, &TrafficChart::followModel);
    followModel();
    Q_EMIT modelChanged();
}

void TrafficChart::setDownloadColor(const QColor &color)
{
    if (repaintOnChange(*this, m_downloadColor, color))
        Q_EMIT colorsChanged();
}

void TrafficChart::setUploadColor(const QColor &color)
{
    if (repaintOnChange(*this, m_uploadColor, color))
        Q_EMIT colorsChanged();
}

void TrafficChart::followModel()
{
    setHistory(m_model ? m_model->traffic().history() : std::deque<TrafficRate>());
}

void TrafficChart::setHistory(const std::deque<TrafficRate> &history)
{
    if (history == m_history)
        return;
    m_history = history;
    update();
}

namespace {

// Segment by segment: the raster engine strokes short lines on a fast path, while one
// antialiased polyline costs several times more. Round caps close the joints.
void drawLine(QPainter *painter, const QList<QPointF> &points, const QColor &color)
{
    painter->setPen(QPen(color, TrafficChart::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (qsizetype i = 1; i < points.size(); ++i)
        painter->drawLine(points[i - 1], points[i]);
}

} // namespace

void TrafficChart::paint(QPainter *painter)
{
    const TrafficChartGeometry lines = TrafficChartGeometry::of(m_history, size());
    if (lines.download.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Download first, so that the upload line stays visible where the two meet.
    drawLine(painter, lines.download, m_downloadColor);
    drawLine(painter, lines.upload, m_uploadColor);
}

} // namespace kavri
