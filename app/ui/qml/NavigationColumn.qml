import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// The wide window's navigation: the product mark and one entry per offered page.
Item {
    id: root
    required property VpnShell shell

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        anchors.topMargin: 28
        spacing: 0

        Brand {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
        }
        Item { Layout.preferredHeight: 32 }

        Repeater {
            model: root.shell.visiblePages
            delegate: AbstractButton {
                id: entry
                required property var modelData
                readonly property bool selected: modelData === root.shell.shownPage
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                implicitHeight: 44
                leftPadding: 12
                rightPadding: 8
                text: root.shell.pageLabel(modelData)
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.selected: selected
                onClicked: root.shell.select(modelData)
                background: Rectangle {
                    radius: 12
                    color: entry.selected ? AppColors.colors.primaryContainer
                                          : entry.hovered ? AppColors.colors.surfaceContainer : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 12
                    PathIcon {
                        path: root.shell.pageIcon(entry.modelData)
                        color: entry.selected ? AppColors.colors.primary : AppColors.colors.onSurfaceVariant
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.text
                        color: entry.selected ? AppColors.colors.primary : AppColors.colors.onSurface
                        font.weight: entry.selected ? Font.DemiBold : Font.Normal
                        elide: Text.ElideRight
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
