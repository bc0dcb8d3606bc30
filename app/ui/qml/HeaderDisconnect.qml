import QtQuick
import Kavri.App

// The header's "Disconnect", for the pages that have no disconnect control of their own.
TextButton {
    required property VpnShell shell
    objectName: "headerDisconnect"
    enabled: !shell.busy
    text: "Disconnect"
    onClicked: shell.disconnect()
}
