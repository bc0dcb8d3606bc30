import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// The narrow window's bottom navigation bar: one destination per offered page, labels always shown.
Rectangle {
    id: root
    required property VpnShell shell

    implicitHeight: 80
    color: AppColors.colors.surfaceContainer

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 0

        Repeater {
            model: root.shell.visiblePages
            delegate: AbstractButton {
                id: destination
                required property var modelData
                readonly property bool selected: modelData === root.shell.shownPage
                Layout.fillWidth: true
                Layout.fillHeight: true
                focusPolicy: Qt.TabFocus
                topPadding: 12
                bottomPadding: 16
                text: root.shell.pageLabel(modelData)
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.selected: selected
                onClicked: root.shell.select(modelData)
                contentItem: ColumnLayout {
                    spacing: 4
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 64
                        implicitHeight: 32
                        radius: 16
                        color: destination.selected ? AppColors.colors.primaryContainer : "transparent"
                        FocusRing {
                            shown: destination.visualFocus
                            shapeRadius: parent.radius
                        }
                        PathIcon {
                            anchors.centerIn: parent
                            path: root.shell.pageIcon(destination.modelData)
                            color: destination.selected ? AppColors.colors.onPrimaryContainer : AppColors.colors.onSurfaceVariant
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: destination.text
                        font.pixelSize: 12
                        font.weight: destination.selected ? Font.DemiBold : Font.Normal
                        color: destination.selected ? AppColors.colors.onSurface : AppColors.colors.onSurfaceVariant
                    }
                }
            }
        }
    }
}
