import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// Every dialog's place and look: centred over the window, never wider or taller than the window
// allows, on the themed surface with the theme's dim behind it, the title on top and the buttons
// at the bottom right in the order they are listed ("Cancel" first).
Dialog {
    id: dialog
    // The content's width when the window has room for it.
    property real contentPreferredWidth: 400
    property alias buttons: buttonRow.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8
    bottomPadding: 8
    width: Math.min(contentPreferredWidth + leftPadding + rightPadding, parent ? parent.width - 32 : Infinity)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : Infinity)
    Material.background: AppColors.colors.surfaceContainer
    Overlay.modal: Rectangle { color: AppColors.theme.scrim }

    background: Rectangle {
        color: AppColors.colors.surfaceContainer
        radius: AppColors.theme.dialogRadius
    }
    header: Heading {
        text: dialog.title
        padding: 24
        bottomPadding: 8
    }
    footer: Item {
        implicitHeight: buttonRow.implicitHeight + 32
        implicitWidth: buttonRow.implicitWidth + 48
        RowLayout {
            id: buttonRow
            anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            spacing: 16  // a text button's tint reaches 12 past its text
        }
    }
}
