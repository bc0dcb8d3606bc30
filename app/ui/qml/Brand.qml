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
            path: ProductMark.shield
            gridSize: ProductMark.gridSize
            color: "transparent"
            fillColor: AppColors.colors.primary
        }
        PathIcon {
            anchors.fill: parent
            path: ProductMark.letter
            gridSize: ProductMark.gridSize
            color: AppColors.colors.surface
            strokeWidth: ProductMark.letterWidth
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
