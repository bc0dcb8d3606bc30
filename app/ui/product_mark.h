#pragma once

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri {

// The product mark, our shield with the K, as path data on a square grid: the screens draw it
// with PathIcon, the window and the desktop's icons are painted from the same data.
class ProductMark : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString shield READ shield CONSTANT)
    Q_PROPERTY(QString letter READ letter CONSTANT)
    Q_PROPERTY(qreal letterWidth READ letterWidth CONSTANT)
    Q_PROPERTY(qreal gridSize READ gridSize CONSTANT)

public:
    using QObject::QObject;

    static QString shield();
    static QString letter();
    static qreal letterWidth() { return 2.6; }
    static qreal gridSize() { return 31; }

    // The mark in the light colours on a transparent square of `size` pixels.
    static QImage image(int size);
    // The same as an SVG document.
    static QByteArray svg();
    // The program's icon: the mark at the sizes desktops ask for.
    static QIcon icon();
    static inline const QList<int> iconSizes{16, 24, 32, 48, 64, 128, 256};
};

} // namespace kavri
