import QtQuick
import QtQuick.Controls.Material
import Kavri.App
import Kavri.Connection

// A busy indicator while a connection step runs; otherwise a shield, checked when protected.
Item {
    id: root
    required property var mark
    readonly property color color: mark.colorRole === "primary" ? AppColors.colors.primary
                                 : mark.colorRole === "error" ? AppColors.colors.error
                                 : AppColors.colors.onSurfaceVariant

    implicitWidth: 40
    implicitHeight: 40

    BusyIndicator {
        anchors.fill: parent
        visible: root.mark.busyIndicator
        running: Sight.seen
        Material.accent: root.color
    }
    PathIcon {
        anchors.fill: parent
        visible: !root.mark.busyIndicator
        color: root.color
        path: "M12 3 L19.5 6 V11.5 C19.5 16.5 16.3 19.8 12 21.5 C7.7 19.8 4.5 16.5 4.5 11.5 V6 Z"
              + (root.mark.checkMark ? " M8.6 12.2 L11 14.6 L15.6 9.6" : "")
    }
}
