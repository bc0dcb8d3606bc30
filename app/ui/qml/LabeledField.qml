import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// A filled text field with its label above and the check's text below.
ColumnLayout {
    id: root
    property alias label: caption.text
    property alias field: input
    property alias text: input.text
    property string problem

    spacing: 6

    Label {
        id: caption
        color: input.activeFocus ? AppColors.colors.primary : AppColors.colors.onSurfaceVariant
    }
    TextField {
        id: input
        Layout.fillWidth: true
        color: AppColors.colors.onSurface
        font: AppColors.theme.bodyMedium
        leftPadding: 14
        rightPadding: 14
        topPadding: 12
        bottomPadding: 12
        Accessible.name: caption.text
        background: Rectangle {
            implicitHeight: 48
            color: AppColors.colors.surface
            radius: AppColors.theme.fieldRadius
            border.width: input.activeFocus ? 2 : 1
            border.color: root.problem !== "" ? AppColors.colors.error
                        : input.activeFocus ? AppColors.colors.primary : AppColors.colors.outline
        }
    }
    Label {
        visible: root.problem !== ""
        text: root.problem
        color: AppColors.colors.error
        font.pixelSize: 12
    }
}
