# The screens' QML module, Kavri.App, inside kavri_app. Included from app/CMakeLists.txt: the
# module must be added in the directory that made the target, or its generated sources form a
# dependency cycle. An executable that loads the module links kavri_app_qml, which imports the
# module's static plugin.
set(kavri_qml_files
    Main.qml
    Brand.qml
    ActionNotice.qml
    FilledButton.qml
    OutlinedButton.qml
    TextButton.qml
    HeaderDisconnect.qml
    Card.qml
    LabeledField.qml
    MessageArea.qml
    ShellView.qml
    NavigationColumn.qml
    NavigationBar.qml
    PageScroller.qml
    AccountPanel.qml
    ExitDialog.qml
    SignInView.qml
)
list(TRANSFORM kavri_qml_files PREPEND "ui/qml/" OUTPUT_VARIABLE kavri_qml_paths)
foreach(file IN LISTS kavri_qml_files)
  set_source_files_properties("ui/qml/${file}" PROPERTIES QT_RESOURCE_ALIAS "${file}")
endforeach()

qt_add_qml_module(kavri_app
    URI Kavri.App VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml/Kavri/App"
    IMPORTS QtQuick QtQuick.Controls.Material
    QML_FILES ${kavri_qml_paths}
)
kavri_target_defaults(kavri_appplugin)

add_library(kavri_app_qml OBJECT ui/qml_plugin_import.cpp)
kavri_target_defaults(kavri_app_qml)
target_link_libraries(kavri_app_qml PUBLIC kavri_app kavri_appplugin)
