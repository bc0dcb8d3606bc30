// Linked as an object file, so the imports of the static QML modules survive the linker.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kavri_CommonPlugin)
Q_IMPORT_QML_PLUGIN(Kavri_UsagePlugin)
Q_IMPORT_QML_PLUGIN(Kavri_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Kavri_PickerPlugin)
Q_IMPORT_QML_PLUGIN(Kavri_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Kavri_AccountPlugin)
