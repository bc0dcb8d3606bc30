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
    ThemedTextField {
        id: input
        Layout.fillWidth: true
        problem: root.problem !== ""
        Accessible.name: caption.text
    }
    Label {
        visible: root.problem !== ""
        text: root.problem
        color: AppColors.colors.error
        font.pixelSize: 12
    }
}
