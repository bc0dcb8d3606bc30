// Writes the desktop's icons of the program, painted from the product mark, below one folder in
// the icon theme layout: <folder>/<N>x<N>/apps/<name>.png and <folder>/scalable/apps/<name>.svg.
#include "ui/product_mark.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

// Returns 2 for a wrong call and 1 at the first icon that cannot be written; icons written before
// that stay in place.
int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The program's own path counts as the first of the three.
    if (arguments.size() != 3) {
        std::fputs("usage: kavri-product-icons FOLDER NAME\n", stderr);
        return 2;
    }
    const QString folder = arguments.at(1);
    const QString name = arguments.at(2);
    for (const int size : kavri::ProductMark::iconSizes) {
        // The second value fills both places marked %2, so size 48 gives "48x48".
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(apps) ||
            !kavri::ProductMark::image(size).save(apps + u'/' + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    const QString scalable = folder + QStringLiteral("/scalable/apps");
    QFile svg(scalable + u'/' + name + QStringLiteral(".svg"));
    // The order matters: the folder must exist before the file in it can be opened, and a failed
    // step skips the rest.
    if (!QDir().mkpath(scalable) || !svg.open(QIODevice::WriteOnly) || svg.write(kavri::ProductMark::svg()) < 0) {
        std::fputs("cannot write the scalable icon\n", stderr);
        return 1;
    }
    return 0;
}
