/*
 * Turns SVG path data into a painter outline when the path is set, and draws that outline on each
 * paint. Every setter goes through repaintOnChange, which stores the value and schedules a
 * repaint, and signals only on a real change. paint() works from the stored fields alone and never
 * parses.
 */
#include "ui/path_icon.h"

#include "ui/repaint_on_change.h"
#include "ui/svg_path.h"

#include <QPainter>
#include <QPen>
#include <QQmlInfo>

namespace kavri {

PathIcon::PathIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(24, 24);
    setAntialiasing(true);
}

void PathIcon::setPath(const QString &path)
{
    if (!repaintOnChange(*this, m_path, path))
        return;
    const std::optional<QPainterPath> outline = painterPathFromSvg(path);
    // Unreadable data is still kept as the path and announced; the outline becomes empty, so the
    // old icon does not linger.
    if (!outline)
        qmlWarning(this) << "unreadable icon path: " << path;
    m_outline = outline.value_or(QPainterPath());
    Q_EMIT pathChanged();
}

void PathIcon::setColor(const QColor &color)
{
    if (repaintOnChange(*this, m_color, color))
        Q_EMIT colorChanged();
}

void PathIcon::setFillColor(const QColor &color)
{
    if (repaintOnChange(*this, m_fillColor, color))
        Q_EMIT fillColorChanged();
}

void PathIcon::setStrokeWidth(qreal width)
{
    if (repaintOnChange(*this, m_strokeWidth, width))
        Q_EMIT strokeWidthChanged();
}

void PathIcon::setGridSize(qreal size)
{
    if (repaintOnChange(*this, m_gridSize, size))
        Q_EMIT gridSizeChanged();
}

void PathIcon::paint(QPainter *painter)
{
    // The grid size is a divisor below, so zero must not get through.
    if (m_gridSize <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // From here on all is in grid units: at 48 pixels on a grid of 24 the scale is 2, so a stroke
    // of 1.8 comes out 3.6 wide.
    painter->scale(width() / m_gridSize, height() / m_gridSize);
    painter->setPen(m_color.alpha() == 0 ? QPen(Qt::NoPen)
                                         : QPen(m_color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(m_fillColor.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(m_fillColor));
    painter->drawPath(m_outline);
}

} // namespace kavri
