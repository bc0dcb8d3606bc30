import QtQuick
import QtQuick.Layouts
import Kavri.App

// The connection page while signed out: the e-mail step, then the code step.
Item {
    id: root
    required property VpnShell shell
    implicitHeight: card.height

    SignInState {
        id: signIn
        shell: root.shell
        onFocusRequested: (field) => focusTimer.focusLater(field === SignInState.Code ? codeField.field : emailField.field)
    }

    // Focus moves once the next frame, which shows the other step, has been drawn.
    Connections {
        id: focusTimer
        property Item pending: null
        function focusLater(item) { pending = item; root.Window.window.requestUpdate() }
        target: root.Window.window
        function onFrameSwapped() {
            if (focusTimer.pending && focusTimer.pending.visible)
                focusTimer.pending.forceActiveFocus()
            focusTimer.pending = null
        }
    }

    Card {
        id: card
        width: Math.min(420, root.width)
        height: implicitHeight
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16

        Heading {
            Layout.fillWidth: true
            text: signIn.title
            font: AppColors.theme.headlineSmall
        }
        BodyText {
            Layout.fillWidth: true
            text: signIn.explanation
            color: AppColors.colors.onSurfaceVariant
        }

        LabeledField {
            id: emailField
            Layout.fillWidth: true
            visible: !signIn.codeEntry
            label: signIn.fieldLabel
            problem: signIn.emailProblem
            text: signIn.emailText
            field.objectName: "emailInput"
            field.enabled: !signIn.busy
            field.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            field.onTextEdited: signIn.emailText = field.text
            field.Keys.onReturnPressed: signIn.submit()
            field.Keys.onEnterPressed: signIn.submit()
        }
        LabeledField {
            id: codeField
            Layout.fillWidth: true
            visible: signIn.codeEntry
            label: signIn.fieldLabel
            problem: signIn.codeProblem
            text: signIn.codeText
            field.objectName: "codeInput"
            field.enabled: !signIn.busy
            field.maximumLength: 6
            field.validator: CodeInputValidator {}
            field.inputMethodHints: Qt.ImhDigitsOnly
            field.onTextEdited: signIn.codeText = field.text
            field.Keys.onReturnPressed: signIn.submit()
            field.Keys.onEnterPressed: signIn.submit()
        }

        ActionNotice {
            Layout.fillWidth: true
            visible: text !== ""
            text: signIn.notice
        }

        FilledButton {
            id: mainButton
            objectName: "signInButton"
            Layout.fillWidth: true
            text: signIn.mainButton
            enabled: !signIn.busy
            onClicked: signIn.submit()
        }

        BodyText {
            Layout.fillWidth: true
            visible: !signIn.codeEntry
            text: signIn.hint
            color: AppColors.colors.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            visible: signIn.codeEntry
            spacing: 16
            OutlinedButton {
                objectName: "resendButton"
                Layout.fillWidth: true
                text: signIn.resendLabel
                enabled: signIn.resendEnabled
                onClicked: signIn.resend()
            }
            TextButton {
                Layout.fillWidth: true
                text: "Change email"
                enabled: !signIn.busy
                onClicked: signIn.changeEmail()
            }
        }

        ThemedProgressBar {
            Layout.fillWidth: true
            visible: signIn.busy
            Accessible.name: signIn.busyLabel
        }
    }
}
