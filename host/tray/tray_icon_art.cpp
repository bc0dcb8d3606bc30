/*
 * Paints the tray pictures in code, one icon per kind with a pixmap for each size in
 * trayIconSizes. The painter is scaled to the grid first, so the same coordinates serve every
 * size. The disc is drawn before the mark, which lies on top.
 */
#include "tray_icon_art.h"

#include <QPainter>
#include <QPixmap>

namespace kavri {

namespace {

// The artwork sits on a 48-unit grid: a coloured disc with a white mark.
constexpr qreal gridSize = 48;

QColor discColour(TrayIconKind kind)
{
    switch (kind) {
    case TrayIconKind::active:
        return QColor(0x1E, 0x9E, 0x4A);
    case TrayIconKind::attention:
        return QColor(0xE8, 0xA3, 0x17);
    case TrayIconKind::inactive:
        break;
    }
    return QColor(0x7A, 0x80, 0x88);
}

void drawMark(QPainter &painter, TrayIconKind kind)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    switch (kind) {
    case TrayIconKind::active: { // a check mark
        // The check is a stroked line without a fill; the other marks are filled shapes without an
        // outline.
        painter.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF check[] = {{13.5, 24.5}, {21, 32}, {35, 17}};
        painter.drawPolyline(check, 3);
        return;
    }
    case TrayIconKind::attention: // an exclamation mark
        // The radius is half the width of 7, which gives the bar fully round ends.
        painter.drawRoundedRect(QRectF(20.5, 10, 7, 19), 3.5, 3.5);
        painter.drawEllipse(QPointF(24, 36), 4, 4);
        return;
    case TrayIconKind::inactive: // a bar
        break;
    }
    painter.drawRoundedRect(QRectF(12, 20.5, 24, 7), 3.5, 3.5);
}

} // namespace

QIcon trayIconArt(TrayIconKind kind)
{
    QIcon icon;
    for (const int size : trayIconSizes) {
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined, and the corners outside the disc stay unpainted.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At 24 pixels the factor is 0.5, so the disc's radius of 22 becomes 11 pixels.
        painter.scale(size / gridSize, size / gridSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(discColour(kind));
        painter.drawEllipse(QPointF(24, 24), 22, 22);
        drawMark(painter, kind);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kavri
