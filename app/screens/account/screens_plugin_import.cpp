// Linked into the app's QML object library, so the shell's pages can import these static modules.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Kavri_PickerPlugin)
Q_IMPORT_QML_PLUGIN(Kavri_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Kavri_AccountPlugin)
