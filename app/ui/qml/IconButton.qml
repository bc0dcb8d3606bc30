import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// A small round button showing one icon, with its tooltip while hovered or focused from the
// keyboard; the tooltip goes once the button is pressed, so it never stays over the dialog the
// button opens.
AbstractButton {
    id: control
    property string iconPath
    property string toolTip
    property bool tipDismissed: false

    focusPolicy: Qt.TabFocus
    implicitWidth: 40
    implicitHeight: 40
    Accessible.role: Accessible.Button
    Accessible.name: text
    ToolTip.visible: (hovered || visualFocus) && !tipDismissed && toolTip !== ""
    ToolTip.text: toolTip
    onPressed: tipDismissed = true
    onHoveredChanged: if (!hovered) tipDismissed = false
    onActiveFocusChanged: if (!activeFocus) tipDismissed = false

    contentItem: PathIcon {
        path: control.iconPath
        color: AppColors.colors.onSurfaceVariant
        opacity: control.enabled ? 1 : AppColors.theme.disabledOpacity
    }
    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(AppColors.colors.onSurface.r, AppColors.colors.onSurface.g, AppColors.colors.onSurface.b,
                       control.down ? 0.12 : control.hovered ? 0.08 : 0)
        FocusRing {
            shown: control.visualFocus
            shapeRadius: parent.radius
        }
    }
}
