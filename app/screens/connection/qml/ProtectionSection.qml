import QtQuick
import QtQuick.Layouts
import Kavri.App
import Kavri.Common
import Kavri.Connection

// "Connection safety": the firewall rule in force, and the way to its settings.
Card {
    id: root
    required property ConnectionView view
    spacing: 8

    CardTitle { text: "Connection safety" }
    BodyText {
        Layout.fillWidth: true
        text: root.view.protection
        color: AppColors.colors.onSurfaceVariant
    }
    TextButton {
        text: "Safety settings"
        onClicked: root.view.openSettings()
    }
}
