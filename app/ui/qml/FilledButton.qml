import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// The main action: a filled pill. A click does not take the keyboard focus, so Space only ever
// presses a button that shows the focus ring.
Button {
    id: control
    focusPolicy: Qt.TabFocus
    Material.foreground: enabled ? AppColors.colors.onPrimary
                                 : Qt.rgba(AppColors.colors.onSurface.r, AppColors.colors.onSurface.g,
                                           AppColors.colors.onSurface.b, AppColors.theme.disabledOpacity)
    font: AppColors.theme.font
    leftPadding: 24
    rightPadding: 24
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Math.min(height / 2, AppColors.theme.buttonRadius)
        color: control.enabled ? AppColors.colors.primary : Qt.rgba(AppColors.colors.onSurface.r, AppColors.colors.onSurface.g, AppColors.colors.onSurface.b, 0.12)
        opacity: control.down ? 0.85 : 1
        FocusRing {
            shown: control.visualFocus
            shapeRadius: parent.radius
        }
    }
}
