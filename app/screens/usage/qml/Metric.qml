import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// One labelled figure: its icon and label on one line, the value below in the large title style.
ColumnLayout {
    id: root
    property string label
    property string value
    property string iconPath
    property color color

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: label + " " + value

    RowLayout {
        spacing: 6
        PathIcon {
            implicitWidth: 16
            implicitHeight: 16
            strokeWidth: 2
            path: root.iconPath
            color: root.color
        }
        Label {
            text: root.label
            color: AppColors.colors.onSurfaceVariant
        }
    }
    Label {
        Layout.fillWidth: true
        text: root.value
        // The theme's font has fixed-width digits, so a changing figure keeps its place.
        font: AppColors.theme.titleLarge
        color: AppColors.colors.onSurface
        elide: Text.ElideRight
    }
}
