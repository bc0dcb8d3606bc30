import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// A second action: an outlined pill with its content in the on-surface colour, and an optional
// icon before the text.
Button {
    id: control
    property string iconPath

    focusPolicy: Qt.TabFocus
    flat: true
    Material.foreground: AppColors.colors.onSurface
    font: AppColors.theme.font
    leftPadding: 24
    rightPadding: 24
    Accessible.name: text
    contentItem: RowLayout {
        spacing: 8
        opacity: control.enabled ? 1 : AppColors.theme.disabledOpacity
        PathIcon {
            visible: control.iconPath !== ""
            path: control.iconPath
            color: AppColors.colors.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: control.text
            font: control.font
            color: AppColors.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Math.min(height / 2, AppColors.theme.buttonRadius)
        color: control.down ? AppColors.colors.surfaceContainer : "transparent"
        border.width: 1
        border.color: control.enabled ? AppColors.colors.outline : AppColors.colors.outlineVariant
        FocusRing {
            shown: control.visualFocus
            shapeRadius: parent.radius
        }
    }
}
