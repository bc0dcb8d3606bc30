import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Common
import Kavri.Usage

// "Device allowance": what is left of this device's allowance, as a figure and a bar.
Card {
    id: root
    required property UsageView view
    readonly property var allowance: view.allowance
    spacing: 10

    CardTitle { text: "Device allowance" }
    Label {
        objectName: "allowanceHeadline"
        Layout.fillWidth: true
        text: root.allowance.headline
        font.family: AppColors.theme.font.family
        font.pixelSize: 20
        color: AppColors.colors.primary
        wrapMode: Text.Wrap
    }
    Rectangle {
        objectName: "allowanceBar"
        Layout.fillWidth: true
        implicitHeight: 5
        radius: 4
        color: AppColors.colors.outlineVariant
        Accessible.role: Accessible.ProgressBar
        Accessible.name: root.allowance.usedLine

        Rectangle {
            objectName: "allowanceFill"
            width: parent.width * root.allowance.usedFraction
            height: parent.height
            radius: 4
            color: AppColors.colors.primary
        }
    }
    Label {
        Layout.fillWidth: true
        text: root.allowance.usedLine
        font.pixelSize: 13
        color: AppColors.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    Label {
        Layout.fillWidth: true
        text: root.allowance.footnote
        font.pixelSize: 12
        color: AppColors.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
}
