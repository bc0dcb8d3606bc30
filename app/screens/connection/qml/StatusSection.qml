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

    // The leak check on a line of its own, so the main button never shares its place.
    OutlinedButton {
        objectName: "checkLeaks"
        visible: root.view.leakCheck.available
        text: root.view.leakCheck.label
        enabled: root.view.leakCheck.enabled
        onClicked: root.view.checkLeaks()
    }

    // The latest leak check, one row a probe: its name and verdict, then what was seen.
    Repeater {
        model: root.view.leakCheck.rowList
        delegate: ColumnLayout {
            id: leakRow
            required property var modelData
            objectName: "leakRow"
            Layout.fillWidth: true
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.name + ": " + modelData.verdict + ". " + modelData.seen

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: leakRow.modelData.name
                    font.weight: Font.Medium
                    color: AppColors.colors.onSurface
                }
                Label {
                    text: leakRow.modelData.verdict
                    font.weight: Font.Medium
                    color: leakRow.modelData.passed ? AppColors.colors.primary : AppColors.colors.error
                }
            }
            BodyText {
                Layout.fillWidth: true
                text: leakRow.modelData.seen
                color: AppColors.colors.onSurfaceVariant
            }
        }
    }
}
