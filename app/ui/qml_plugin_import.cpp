// Linked as an object file, so the import of the static QML module survives the linker.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kavri_AppPlugin)
