import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.Account
import Kavri.App

// The account page: who is signed in, sign-out, the portal link and the registered devices.
ColumnLayout {
    id: root
    required property VpnShell shell
    spacing: 16

    readonly property string computerIcon: "M4 5 H20 V16 H4 Z M9 20 H15 M12 16 V20"
    readonly property string closeIcon: "M7 7 L17 17 M17 7 L7 17"

    AccountView {
        id: page
        model: root.shell.model
    }

    component PageHeading: Heading {
        Layout.fillWidth: true
        font: AppColors.theme.headlineSmall
    }

    PageHeading { text: "Your account" }

    Card {
        Layout.fillWidth: true
        spacing: 8
        Label {
            text: "Signed in as"
            color: AppColors.colors.onSurfaceVariant
        }
        TextEdit {
            id: email
            Layout.fillWidth: true
            text: page.email
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            activeFocusOnTab: true
            wrapMode: TextEdit.Wrap
            color: AppColors.colors.onSurface
            selectionColor: AppColors.colors.primaryContainer
            selectedTextColor: AppColors.colors.onPrimaryContainer
            font: AppColors.theme.titleLarge
            Accessible.role: Accessible.StaticText
            Accessible.name: "Signed in as " + text
            FocusRing {
                shown: email.activeFocus
                shapeRadius: 4
            }
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 16
            OutlinedButton {
                text: page.signOutLabel
                enabled: page.actionsEnabled
                onClicked: root.shell.signOut()
            }
            TextButton {
                text: "View sessions in browser"
                onClicked: page.openPortal()
            }
        }
    }

    PageHeading {
        Layout.topMargin: 8
        text: "Your devices"
    }
    BodyText {
        Layout.fillWidth: true
        Layout.topMargin: -8
        text: "This device is registered automatically when you connect."
        color: AppColors.colors.onSurfaceVariant
    }

    Card {
        visible: page.noDevices
        Layout.fillWidth: true
        BodyText {
            Layout.fillWidth: true
            text: "No registered devices yet."
            color: AppColors.colors.onSurfaceVariant
        }
    }

    Repeater {
        model: page.devices
        Card {
            id: device
            required property var modelData
            Layout.fillWidth: true
            padding: 16
            RowLayout {
                Layout.fillWidth: true
                // As tall with the remove button as without it, so every card has one height.
                Layout.minimumHeight: 40
                spacing: 16
                PathIcon {
                    path: root.computerIcon
                    color: AppColors.colors.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    BodyText {
                        id: deviceName
                        Layout.fillWidth: true
                        text: device.modelData.name
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        HoverHandler { id: nameHover }
                        ToolTip.visible: nameHover.hovered && deviceName.truncated
                        ToolTip.text: text
                    }
                    BodyText {
                        Layout.fillWidth: true
                        text: device.modelData.subtitle
                        color: AppColors.colors.onSurfaceVariant
                    }
                }
                IconButton {
                    objectName: "remove " + device.modelData.id
                    visible: device.modelData.removable
                    enabled: page.actionsEnabled
                    iconPath: root.closeIcon
                    toolTip: "Remove device"
                    text: "Remove device " + device.modelData.name
                    onClicked: confirmation.ask(device.modelData)
                }
            }
        }
    }

    KavriDialog {
        id: confirmation
        objectName: "removeConfirmation"
        property var device: ({})

        function ask(record) {
            device = record
            open()
        }

        title: "Remove device?"
        contentPreferredWidth: 372
        contentItem: BodyText {
            text: page.removeQuestion(confirmation.device.name || "")
            color: AppColors.colors.onSurfaceVariant
        }
        buttons: [
            TextButton {
                text: "Cancel"
                onClicked: confirmation.reject()
            },
            FilledButton {
                objectName: "confirmRemove"
                text: "Remove"
                onClicked: confirmation.accept()
            }
        ]
        onAccepted: page.removeDevice(device.id)
    }
}
