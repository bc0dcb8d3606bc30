import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// A plain action: its text in the primary colour, a tint under it while hovered or pressed. The
// text starts at the button's left edge, so it lines up with the text above it; the tint reaches
// past that edge into the margin.
Button {
    id: control
    focusPolicy: Qt.TabFocus
    flat: true
    Material.foreground: AppColors.colors.primary
    font: AppColors.theme.font
    leftPadding: 0
    rightPadding: 0
    leftInset: -12
    rightInset: -12
    contentItem: Label {
        text: control.text
        font: control.font
        color: AppColors.colors.primary
        opacity: control.enabled ? 1 : AppColors.theme.disabledOpacity
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 40
        radius: Math.min(height / 2, AppColors.theme.buttonRadius)
        color: Qt.rgba(AppColors.colors.primary.r, AppColors.colors.primary.g, AppColors.colors.primary.b,
                       control.down ? 0.16 : control.hovered ? 0.08 : 0)
        FocusRing {
            shown: control.visualFocus
            shapeRadius: parent.radius
        }
    }
}
