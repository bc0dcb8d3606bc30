import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// The window's content: navigation (a column when wide, a bottom bar when narrow), the header
// and the pages, each scrolling on its own.
Item {
    id: root
    required property VpnShell shell
    readonly property bool wide: shell.isWide(width)
    readonly property int margin: wide ? 28 : 20

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationColumn {
            objectName: "navigationColumn"
            visible: root.wide
            shell: root.shell
            Layout.preferredWidth: 192
            Layout.fillHeight: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: root.margin
                Layout.rightMargin: root.margin
                Layout.topMargin: root.margin
                Layout.preferredHeight: 40 + root.margin
                spacing: 12

                Label {
                    objectName: "headerTitle"
                    visible: root.wide
                    text: root.shell.shownLabel
                    font: AppColors.theme.titleLarge
                    color: AppColors.colors.onSurface
                    Accessible.role: Accessible.Heading
                }
                Brand {
                    objectName: "headerBrand"
                    visible: !root.wide
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                }
                Item { Layout.fillWidth: true }
                TextButton {
                    objectName: "headerDisconnect"
                    visible: root.shell.headerDisconnect
                    enabled: !root.shell.busy
                    text: "Disconnect"
                    onClicked: root.shell.disconnect()
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: root.shell.loading
                    running: visible
                }

                StackLayout {
                    anchors.fill: parent
                    visible: !root.shell.loading
                    currentIndex: root.shell.shownPage

                    Repeater {
                        model: 4
                        PageScroller {
                            required property int index
                            shell: root.shell
                            page: index
                            margin: root.margin
                        }
                    }
                }
            }

            NavigationBar {
                objectName: "navigationBar"
                visible: !root.wide
                shell: root.shell
                Layout.fillWidth: true
            }
        }
    }

    ExitDialog {
        objectName: "exitDialog"
        shell: root.shell
        anchors.centerIn: parent
    }
}
