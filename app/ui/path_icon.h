#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// An icon of ours, drawn from SVG path data on a square grid of `gridSize` units scaled to the
// item: the outline stroked in `color` (`strokeWidth` in grid units) with round ends and joins,
// and filled with `fillColor`. A transparent colour leaves that part out. 24 by 24 unless sized
// otherwise.
class PathIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(qreal gridSize READ gridSize WRITE setGridSize NOTIFY gridSizeChanged)
public:
    explicit PathIcon(QQuickItem *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    qreal gridSize() const { return m_gridSize; }
    void setGridSize(qreal size);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void pathChanged();
    void colorChanged();
    void fillColorChanged();
    void strokeWidthChanged();
    void gridSizeChanged();

private:
    QString m_path;
    QPainterPath m_outline;
    QColor m_color = Qt::black;
    QColor m_fillColor = Qt::transparent;
    qreal m_strokeWidth = 1.8;
    qreal m_gridSize = 24;
};

} // namespace kavri
