#include "path_icon.h"

#include "svg_path.h"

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
    if (path == m_path)
        return;
    m_path = path;
    const std::optional<QPainterPath> outline = painterPathFromSvg(path);
    if (!outline)
        qmlWarning(this) << "unreadable icon path: " << path;
    m_outline = outline.value_or(QPainterPath());
    update();
    Q_EMIT pathChanged();
}

void PathIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void PathIcon::setFillColor(const QColor &color)
{
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    update();
    Q_EMIT fillColorChanged();
}

void PathIcon::setStrokeWidth(qreal width)
{
    if (qFuzzyCompare(width, m_strokeWidth))
        return;
    m_strokeWidth = width;
    update();
    Q_EMIT strokeWidthChanged();
}

void PathIcon::setGridSize(qreal size)
{
    if (qFuzzyCompare(size, m_gridSize))
        return;
    m_gridSize = size;
    update();
    Q_EMIT gridSizeChanged();
}

void PathIcon::paint(QPainter *painter)
{
    if (m_gridSize <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->scale(width() / m_gridSize, height() / m_gridSize);
    painter->setPen(m_color.alpha() == 0 ? QPen(Qt::NoPen)
                                         : QPen(m_color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(m_fillColor.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(m_fillColor));
    painter->drawPath(m_outline);
}

} // namespace kavri
