import QtQuick
import Kavri.App

// The transient-message bar at the bottom of the window.
Rectangle {
    id: bar
    required property TransientMessages messages

    visible: opacity > 0
    opacity: messages.text !== "" ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }
    implicitWidth: Math.min(560, message.implicitWidth + 32)
    implicitHeight: message.implicitHeight + 28
    radius: 8
    color: AppColors.colors.onSurface

    BodyText {
        id: message
        anchors.fill: parent
        anchors.margins: 14
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: bar.messages.text
        color: AppColors.colors.surface
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
