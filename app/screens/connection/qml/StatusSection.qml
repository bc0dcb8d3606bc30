import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Connection

// Where the connection stands, the model's notice and the next step.
Card {
    id: root
    required property ConnectionView view
    required property VpnModel model
    spacing: 14

    StatusMarkIcon {
        mark: root.view.mark
    }

    // Title and sentence are one status region: screen readers announce every change.
    ColumnLayout {
        objectName: "statusRegion"
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.StatusBar
        Accessible.name: root.view.status.title + ". " + root.view.status.message

        Label {
            objectName: "statusTitle"
            Layout.fillWidth: true
            text: root.view.status.title
            font: AppColors.theme.headlineSmall
            color: AppColors.colors.onSurface
            wrapMode: Text.Wrap
        }
        BodyText {
            objectName: "statusMessage"
            Layout.fillWidth: true
            text: root.view.status.message
            color: AppColors.colors.onSurfaceVariant
        }
    }

    ActionNotice {
        Layout.fillWidth: true
        visible: text !== ""
        text: root.model.message
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8

        FilledButton {
            objectName: "mainButton"
            text: root.view.next.label
            enabled: root.view.next.enabled
            onClicked: root.view.runNext()
        }
        TextButton {
            objectName: "secondDisconnect"
            visible: root.view.next.secondDisconnect
            text: "Disconnect"
            enabled: root.view.idle
            onClicked: root.view.disconnect()
        }
    }
}
