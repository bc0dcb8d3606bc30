import QtQuick
import Kavri.App

// The product mark: our shield with the K, and the name with its second word in the primary colour.
Item {
    id: brand
    readonly property int gap: 7
    implicitWidth: mark.width + gap + name.implicitWidth
    implicitHeight: Math.max(mark.height, name.implicitHeight)

    Item {
        id: mark
        width: 31
        height: 31
        anchors.verticalCenter: parent.verticalCenter
        PathIcon {
            anchors.fill: parent
            path: "M15.5 1.5 L27.5 6 V14 C27.5 21.6 22.6 26.8 15.5 29.5 C8.4 26.8 3.5 21.6 3.5 14 V6 Z"
            color: "transparent"
            fillColor: AppColors.colors.primary
        }
        PathIcon {
            anchors.fill: parent
            path: "M12 9 V22 M20 9 L13.2 15.5 L20 22"
            color: AppColors.colors.surface
            strokeWidth: 2.6
        }
    }

    Text {
        id: name
        x: mark.width + brand.gap
        width: Math.max(0, brand.width - x)
        anchors.verticalCenter: parent.verticalCenter
        text: "Kavri <font color=\"" + AppColors.colors.primary + "\">VPN</font>"
        textFormat: Text.StyledText
        color: AppColors.colors.onSurface
        font: AppColors.theme.brandName
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.name: "Kavri VPN"
    }
}
