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

    component Heading: Label {
        font: AppColors.theme.headlineSmall
        color: AppColors.colors.onSurface
        Accessible.role: Accessible.Heading
    }

    Heading { text: "Your account" }

    Card {
        Layout.fillWidth: true
        implicitHeight: account.implicitHeight + 48
        ColumnLayout {
            id: account
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 8
            Label {
                text: "Signed in as"
                color: AppColors.colors.onSurfaceVariant
            }
            TextEdit {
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
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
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
    }

    Heading {
        Layout.topMargin: 8
        text: "Your devices"
    }
    Label {
        Layout.fillWidth: true
        Layout.topMargin: -8
        wrapMode: Text.Wrap
        text: "This device is registered automatically when you connect."
        color: AppColors.colors.onSurfaceVariant
    }

    Card {
        visible: page.noDevices
        Layout.fillWidth: true
        implicitHeight: 64
        Label {
            x: 24
            y: 24
            width: parent.width - 48
            verticalAlignment: Text.AlignVCenter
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
            implicitHeight: deviceRow.implicitHeight + 32
            RowLayout {
                id: deviceRow
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 12
                spacing: 16
                PathIcon {
                    path: root.computerIcon
                    color: AppColors.colors.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: device.modelData.name
                        color: AppColors.colors.onSurface
                        font: AppColors.theme.bodyMedium
                        elide: Text.ElideRight
                    }
                    Label {
                        text: device.modelData.subtitle
                        color: AppColors.colors.onSurfaceVariant
                    }
                }
                ToolButton {
                    objectName: "remove " + device.modelData.id
                    visible: device.modelData.removable
                    enabled: page.actionsEnabled
                    contentItem: PathIcon {
                        path: root.closeIcon
                        color: AppColors.colors.onSurfaceVariant
                    }
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.text: "Remove device"
                    Accessible.name: "Remove device " + device.modelData.name
                    onClicked: confirmation.ask(device.modelData)
                }
            }
        }
    }

    Dialog {
        id: confirmation
        objectName: "removeConfirmation"
        property var device: ({})

        function ask(record) {
            device = record
            open()
        }

        title: "Remove device?"
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 32 : 420)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: AppColors.colors.surfaceContainer
            radius: AppColors.theme.dialogRadius
        }
        header: Label {
            text: confirmation.title
            font: AppColors.theme.titleLarge
            color: AppColors.colors.onSurface
            padding: 24
            bottomPadding: 8
            Accessible.role: Accessible.Heading
        }
        contentItem: Label {
            text: page.removeQuestion(confirmation.device.name || "")
            wrapMode: Text.Wrap
            color: AppColors.colors.onSurfaceVariant
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        footer: DialogButtonBox {
            padding: 16
            background: null
            TextButton {
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            FilledButton {
                objectName: "confirmRemove"
                text: "Remove"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: page.removeDevice(device.id)
    }
}
