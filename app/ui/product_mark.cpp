/*
 * Holds the mark's two outlines as path data and renders them in the light scheme, as pixels or as
 * SVG text. Both outlines share one grid, so image() scales it to the size asked for and svg()
 * declares it as the view box. icon() gathers one image per listed size.
 */
#include "ui/product_mark.h"

#include "ui/kavri_theme.h"
#include "ui/svg_path.h"

#include <QPainter>
#include <QPen>

using namespace Qt::StringLiterals;

namespace kavri {

// image() takes the parsed outline with value(), which throws when there is none, so this data and
// letter() must keep to the commands painterPathFromSvg reads.
QString ProductMark::shield()
{
    return u"M15.5 1.5 L27.5 6 V14 C27.5 21.6 22.6 26.8 15.5 29.5 C8.4 26.8 3.5 21.6 3.5 14 V6 Z"_s;
}

QString ProductMark::letter()
{
    return u"M12 9 V22 M20 9 L13.2 15.5 L20 22"_s;
}

QImage ProductMark::image(int size)
{
    const ColorScheme colors = kavriTheme(ThemeMode::Light).colors;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 62 pixels the factor is 2, so the letter's stroke of 2.6 becomes 5.2 pixels wide.
    painter.scale(size / gridSize(), size / gridSize());
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primary);
    painter.drawPath(painterPathFromSvg(shield()).value());
    painter.setPen(QPen(colors.surface, letterWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(painterPathFromSvg(letter()).value());
    return image;
}

QByteArray ProductMark::svg()
{
    const ColorScheme colors = kavriTheme(ThemeMode::Light).colors;
    // Each arg() call fills the lowest numbers left: the grid size goes to both %1, the four
    // strings to %2 up to %5, and the stroke width to %6.
    return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 %1 %1\">\n"
           "  <path d=\"%2\" fill=\"%3\"/>\n"
           "  <path d=\"%4\" fill=\"none\" stroke=\"%5\" stroke-width=\"%6\" stroke-linecap=\"round\" "
           "stroke-linejoin=\"round\"/>\n"
           "</svg>\n"_s.arg(gridSize())
               .arg(shield(), colors.primary.name(), letter(), colors.surface.name())
               .arg(letterWidth())
               .toUtf8();
}

QIcon ProductMark::icon()
{
    QIcon icon;
    for (const int size : iconSizes)
        icon.addPixmap(QPixmap::fromImage(image(size)));
    return icon;
}

} // namespace kavri
