import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// The wide window's navigation: the product mark and one entry per offered page.
Item {
    id: root
    required property VpnShell shell

    Column {
        anchors.fill: parent
        anchors.margins: 14
        anchors.topMargin: 28
        spacing: 0

        Brand {
            width: parent.width
            height: 40
        }
        Item {
            width: parent.width
            height: 32
        }

        Column {
            width: parent.width
            spacing: 4

            Repeater {
                model: root.shell.visiblePages
                delegate: AbstractButton {
                    id: entry
                    required property var modelData
                    readonly property bool selected: modelData === root.shell.shownPage
                    width: parent.width
                    implicitHeight: 44
                    focusPolicy: Qt.TabFocus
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
                        FocusRing {
                            shown: entry.visualFocus
                            shapeRadius: parent.radius
                        }
                    }
                    contentItem: body
                    // Made with its control rather than deferred, as its parts are reached by id.
                    readonly property Item body: Item {
                        PathIcon {
                            id: icon
                            anchors.verticalCenter: parent.verticalCenter
                            path: root.shell.pageIcon(entry.modelData)
                            color: entry.selected ? AppColors.colors.primary : AppColors.colors.onSurfaceVariant
                        }
                        Label {
                            anchors { left: icon.right; leftMargin: 12; right: parent.right }
                            y: Math.round((parent.height - height) / 2)  // on whole pixels, as a layout puts it
                            text: entry.text
                            color: entry.selected ? AppColors.colors.primary : AppColors.colors.onSurface
                            font.weight: entry.selected ? Font.DemiBold : Font.Normal
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
