import QtQuick
import QtQuick.Controls.Material
import Kavri.App

Button {
    id: control
    Material.foreground: AppColors.colors.onPrimary
    font: AppColors.theme.font
    leftPadding: 24
    rightPadding: 24
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Math.min(height / 2, AppColors.theme.buttonRadius)
        color: control.enabled ? AppColors.colors.primary : Qt.rgba(AppColors.colors.onSurface.r, AppColors.colors.onSurface.g, AppColors.colors.onSurface.b, 0.12)
        opacity: control.down ? 0.85 : 1
    }
}
