import QtQuick
import QtQuick.Layouts
import Kavri.App

// A card: the themed fill, border and corners, and the theme's inner margin around a column of
// its children, so a screen only lists what the card holds.
Rectangle {
    id: card
    property real padding: AppColors.theme.cardPadding
    property alias spacing: body.spacing
    default property alias content: body.data

    implicitHeight: body.implicitHeight + 2 * padding
    color: AppColors.colors.surfaceContainer
    radius: AppColors.theme.cardRadius
    border.width: 1
    border.color: AppColors.colors.outlineVariant

    ColumnLayout {
        id: body
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 12
    }
}
