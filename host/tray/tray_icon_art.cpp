#include "tray_icon_art.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

QString artworkPath(TrayIconKind kind)
{
    switch (kind) {
    case TrayIconKind::active:
        return u":/kavri/tray/active.svg"_s;
    case TrayIconKind::attention:
        return u":/kavri/tray/attention.svg"_s;
    case TrayIconKind::inactive:
        break;
    }
    return u":/kavri/tray/inactive.svg"_s;
}

} // namespace

QIcon trayIconArt(TrayIconKind kind)
{
    QSvgRenderer renderer(artworkPath(kind));
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (const int size : trayIconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kavri
