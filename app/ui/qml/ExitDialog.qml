import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// Asks before an exit leaves the persistent kill switch on. Only "Exit" answers yes.
Dialog {
    id: dialog
    required property VpnShell shell
    property bool answer: false

    modal: true
    width: 440
    title: "Exit Kavri VPN?"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: AppColors.colors.surfaceContainer
        radius: AppColors.theme.dialogRadius
    }

    header: Label {
        text: dialog.title
        font: AppColors.theme.titleLarge
        color: AppColors.colors.onSurface
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        elide: Label.ElideRight
        Accessible.role: Accessible.Heading
    }

    contentItem: Label {
        text: "The VPN will disconnect and the persistent kill switch will stay on. Internet access may be blocked until you reopen Kavri VPN."
        wrapMode: Text.Wrap
        color: AppColors.colors.onSurfaceVariant
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        TextButton {
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        FilledButton {
            text: "Exit"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onAccepted: answer = true
    onAboutToShow: answer = false
    onClosed: shell.answerExit(answer)
}
