import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Common
import Kavri.Connection

// "Location": the list of locations while choosing is allowed, else the current one.
Card {
    id: root
    required property ConnectionView view
    readonly property var location: view.location
    spacing: 10

    CardTitle { text: "Location" }

    ComboBox {
        id: list
        objectName: "locationList"
        Layout.fillWidth: true
        visible: root.location.showList
        model: root.location.entryList
        textRole: "text"
        currentIndex: root.location.chosenIndex
        displayText: currentIndex < 0 ? "Choose a location" : currentText
        font: AppColors.theme.font
        Accessible.name: "VPN location"
        onActivated: (index) => root.view.choose(index)

        // Drawn here: the style's own arrow is an image whose cached copy Qt 6.4 never frees.
        indicator: PathIcon {
            x: list.width - width - 12
            y: (list.height - height) / 2
            implicitWidth: 20
            implicitHeight: 20
            strokeWidth: 2
            path: "M7 10 L12 15 L17 10"
            color: AppColors.colors.onSurfaceVariant
        }
        contentItem: Label {
            leftPadding: 12
            rightPadding: list.indicator.width + 4
            text: list.displayText
            font: list.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: AppColors.colors.onSurface
        }
        // A field of the theme, flat on the card, not the style's raised box.
        background: Rectangle {
            implicitHeight: 48
            color: AppColors.colors.surface
            radius: AppColors.theme.fieldRadius
            border.width: list.activeFocus ? 2 : 1
            border.color: list.activeFocus ? AppColors.colors.primary : AppColors.colors.outline
        }
        popup.background: Rectangle {
            color: AppColors.colors.surfaceContainer
            radius: AppColors.theme.fieldRadius
            border.width: 1
            border.color: AppColors.colors.outlineVariant
        }

        delegate: ItemDelegate {
            required property var modelData
            required property int index
            width: list.width
            enabled: modelData.selectable
            highlighted: list.highlightedIndex === index
            contentItem: Label {
                text: modelData.text
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: enabled ? AppColors.colors.onSurface : AppColors.colors.onSurfaceVariant
            }
        }
    }

    Label {
        Layout.fillWidth: true
        visible: !root.location.showList
        text: root.location.currentName
        font: AppColors.theme.titleLarge
        color: AppColors.colors.onSurface
        elide: Text.ElideRight
    }

    // Selectable, so the verified exit address can be copied.
    TextEdit {
        objectName: "locationLine"
        Layout.fillWidth: true
        visible: text !== ""
        text: root.location.line
        readOnly: true
        selectByMouse: root.location.lineCopyable
        wrapMode: TextEdit.Wrap
        font: AppColors.theme.font
        color: AppColors.colors.onSurfaceVariant
        selectionColor: AppColors.colors.primaryContainer
        selectedTextColor: AppColors.colors.onPrimaryContainer
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
