import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Picker

// The "App split tunneling" dialog over one picker; `closed` tells the opener it is gone.
KavriDialog {
    id: dialog
    property ApplicationPickerView picker

    readonly property string appIcon: "M4 5.5 H20 V18.5 H4 Z M4 9 H20 M7 7.2 H7.1"
    readonly property string removeIcon: "M20 12 A8 8 0 1 1 4 12 A8 8 0 1 1 20 12 Z M8 12 H16"
    readonly property string searchIcon: "M16 10.5 A5.5 5.5 0 1 1 5 10.5 A5.5 5.5 0 1 1 16 10.5 Z M14.5 14.5 L20 20"

    title: "App split tunneling"
    contentPreferredWidth: 440
    onPickerChanged: picker ? open() : close()

    contentItem: body
    // Made with its control rather than deferred, as its parts are reached by id.
    readonly property Flickable body: Flickable {
        id: scroller
        clip: true
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 12
            enabled: dialog.picker !== null

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    BodyText { text: "Bypass VPN for selected apps" }
                    BodyText {
                        id: switchLine
                        Layout.fillWidth: true
                        text: dialog.picker ? dialog.picker.switchLine : ""
                        color: AppColors.colors.onSurfaceVariant
                    }
                }
                Switch {
                    id: bypassSwitch
                    objectName: "appBypassSwitch"
                    checked: dialog.picker ? dialog.picker.bypassOn : false
                    enabled: dialog.picker ? dialog.picker.switchEnabled : false
                    Accessible.name: "Bypass VPN for selected apps"
                    Accessible.description: switchLine.text
                    onToggled: {
                        dialog.picker.setBypassOn(checked)
                        checked = Qt.binding(() => dialog.picker ? dialog.picker.bypassOn : false)
                    }
                }
            }

            BodyText {
                visible: dialog.picker ? dialog.picker.paths.length === 0 : false
                text: "No apps selected."
                color: AppColors.colors.onSurfaceVariant
            }

            Repeater {
                model: dialog.picker ? dialog.picker.rows : []
                RowLayout {
                    id: row
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 12

                    PathIcon {
                        path: dialog.appIcon
                        color: AppColors.colors.onSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        BodyText {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                        }
                        Label {
                            id: fullPath
                            Layout.fillWidth: true
                            text: row.modelData.path
                            color: AppColors.colors.onSurfaceVariant
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font.pixelSize: 12
                            HoverHandler { id: pathHover }
                            ToolTip.visible: pathHover.hovered
                            ToolTip.text: row.modelData.path
                        }
                    }
                    IconButton {
                        enabled: !dialog.picker.working
                        iconPath: dialog.removeIcon
                        toolTip: row.modelData.removeLabel
                        text: row.modelData.removeLabel
                        onClicked: dialog.picker.removePath(row.index)
                    }
                }
            }

            // Wraps in a narrow window instead of pushing the dialog's content past its edge.
            Flow {
                Layout.fillWidth: true
                spacing: 16
                OutlinedButton {
                    objectName: "findInstalledApps"
                    text: "Find installed apps"
                    iconPath: dialog.searchIcon
                    enabled: dialog.picker ? dialog.picker.canAdd : false
                    onClicked: dialog.picker.chooseInstalled()
                }
                TextButton {
                    objectName: "browseForExe"
                    text: dialog.picker ? dialog.picker.browseLabel : ""
                    enabled: dialog.picker ? dialog.picker.canAdd : false
                    onClicked: dialog.picker.browse()
                }
            }

            BodyText {
                visible: dialog.picker ? dialog.picker.needsApp : false
                text: "Add an app to turn on bypass."
                color: AppColors.colors.onSurfaceVariant
            }

            ThemedProgressBar {
                Layout.fillWidth: true
                visible: dialog.picker ? dialog.picker.showsProgress : false
            }

            ActionNotice {
                objectName: "pickerError"
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.picker ? dialog.picker.error : ""
            }
        }
    }

    buttons: [
        // Escape and a click outside dismiss the dialog even while it works; Cancel waits.
        TextButton {
            text: "Cancel"
            enabled: dialog.picker ? !dialog.picker.working : false
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "saveAppSplit"
            text: "Save settings"
            enabled: dialog.picker ? dialog.picker.canSave : false
            onClicked: dialog.picker.save()
        }
    ]

    InstalledAppSearchDialog {
        id: search
        // Opened over this dialog's content, which is set only once this dialog is made.
        parent: dialog.contentItem
        label: dialog.picker ? dialog.picker.searchLabel : ""
        onChosen: (path) => dialog.picker.addInstalled(path)
    }

    Connections {
        target: dialog.picker
        function onInstalledAppsReady(apps) {
            search.search = apps
            search.open()
        }
    }
}
