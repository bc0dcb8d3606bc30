import QtQuick
import Kavri.App

// Asks before an exit leaves the persistent kill switch on. Only "Exit" answers yes.
KavriDialog {
    id: dialog
    required property VpnShell shell
    property bool answer: false

    contentPreferredWidth: 392
    title: "Exit Kavri VPN?"

    contentItem: BodyText {
        text: "The VPN will disconnect and the persistent kill switch will stay on. Internet access may be blocked until you reopen Kavri VPN."
        color: AppColors.colors.onSurfaceVariant
    }

    buttons: [
        TextButton {
            objectName: "cancelExit"
            text: "Cancel"
            onClicked: dialog.reject()
        },
        FilledButton {
            objectName: "confirmExit"
            text: "Exit"
            onClicked: dialog.accept()
        }
    ]

    onAccepted: answer = true
    onAboutToShow: answer = false
    onClosed: shell.answerExit(answer)
}
