import QtQuick
import QtQuick.Controls.Material
import Kavri.App

Button {
    id: control
    flat: true
    Material.foreground: AppColors.colors.onSurface
    font: AppColors.theme.font
    leftPadding: 24
    rightPadding: 24
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Math.min(height / 2, AppColors.theme.buttonRadius)
        color: control.down ? AppColors.colors.surfaceContainer : "transparent"
        border.width: 1
        border.color: AppColors.colors.outline
        opacity: control.enabled ? 1 : 0.5
    }
}
