import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// Asks before an exit leaves the persistent kill switch on. Only "Exit" answers yes.
Dialog {
    id: dialog
    required property VpnShell shell
    property bool answer: false

    modal: true
    width: Math.min(440, parent ? parent.width - 48 : 440)
    title: "Exit Kavri VPN?"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: AppColors.colors.surfaceContainer
        radius: AppColors.theme.dialogRadius
    }

    Label {
        width: dialog.availableWidth
        text: "The VPN will disconnect and the persistent kill switch will stay on. Internet access may be blocked until you reopen Kavri VPN."
        wrapMode: Text.Wrap
        color: AppColors.colors.onSurfaceVariant
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            text: "Cancel"
            onClicked: dialog.close()
        }
        FilledButton {
            text: "Exit"
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            onClicked: {
                dialog.answer = true
                dialog.close()
            }
        }
    }

    onAboutToShow: answer = false
    onClosed: shell.answerExit(answer)

    Connections {
        target: dialog.shell
        function onExitConfirmationRequested() { dialog.open() }
    }
}
