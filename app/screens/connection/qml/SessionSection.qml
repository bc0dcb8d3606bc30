import QtQuick
import QtQuick.Layouts
import Kavri.App
import Kavri.Common
import Kavri.Connection

// "Current session": when it ends and what is left of the allowance.
Card {
    id: root
    required property ConnectionView view
    readonly property var session: view.session

    visible: session.visible
    spacing: 8

    CardTitle { text: "Current session" }
    BodyText {
        Layout.fillWidth: true
        visible: text !== ""
        text: root.session.ends
    }
    BodyText {
        Layout.fillWidth: true
        visible: text !== ""
        text: root.session.remaining
        color: AppColors.colors.primary
    }
}
