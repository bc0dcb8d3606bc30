import QtQuick
import QtQuick.Layouts
import Kavri.App

// The connection page of a saved session whose account could not be loaded.
ColumnLayout {
    id: root
    required property VpnShell shell
    spacing: 12

    Item { Layout.preferredHeight: 48 }
    BodyText {
        Layout.alignment: Qt.AlignHCenter
        text: root.shell.panelTitle
    }
    BodyText {
        Layout.fillWidth: true
        visible: text !== ""
        text: root.shell.panelDetail
        horizontalAlignment: Text.AlignHCenter
        color: AppColors.colors.onSurfaceVariant
    }
    ActionNotice {
        Layout.fillWidth: true
        visible: text !== ""
        text: root.shell.message
        horizontalAlignment: Text.AlignHCenter
    }
    FilledButton {
        objectName: "accountPanelButton"
        Layout.alignment: Qt.AlignHCenter
        text: root.shell.panelButton
        onClicked: root.shell.panelAction()
    }
}
