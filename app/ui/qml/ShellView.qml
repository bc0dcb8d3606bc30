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

        // Only the navigation of the current width exists.
        Loader {
            active: root.wide
            visible: active
            Layout.preferredWidth: 192
            Layout.fillHeight: true
            sourceComponent: NavigationColumn {
                objectName: "navigationColumn"
                shell: root.shell
            }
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
                Loader {
                    active: !root.wide
                    visible: active
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    sourceComponent: Brand { objectName: "headerBrand" }
                }
                Item { Layout.fillWidth: true }
                Loader {
                    active: root.shell.headerDisconnect
                    visible: active
                    sourceComponent: TextButton {
                        objectName: "headerDisconnect"
                        enabled: !root.shell.busy
                        text: "Disconnect"
                        onClicked: root.shell.disconnect()
                    }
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

                    // A page is made when first shown after start-up and then kept, with its
                    // scroll position. It is loaded by address, so the screens' types are read
                    // then, and never delay the window's first frame.
                    Repeater {
                        model: 4
                        Loader {
                            id: pageLoader
                            required property int index
                            property bool shownOnce: false
                            readonly property bool current: root.shell.shownPage === index
                            onCurrentChanged: if (current) shownOnce = true
                            active: (current || shownOnce) && !root.shell.loading
                            Component.onCompleted: setSource("PageScroller.qml", { shell: root.shell, page: index })
                            Binding {
                                target: pageLoader.item
                                property: "margin"
                                value: root.margin
                                when: pageLoader.item !== null
                            }
                        }
                    }
                }
            }

            Loader {
                active: !root.wide
                visible: active
                Layout.fillWidth: true
                sourceComponent: NavigationBar {
                    objectName: "navigationBar"
                    shell: root.shell
                }
            }
        }
    }

    // Made on the first exit request, then kept; loaded by address, so its type is read then.
    Loader {
        id: exitDialog
        anchors.centerIn: parent
        Connections {
            target: root.shell
            function onExitConfirmationRequested() {
                if (!exitDialog.item)
                    exitDialog.setSource("ExitDialog.qml", { objectName: "exitDialog", shell: root.shell })
                exitDialog.item.open()
            }
        }
    }
}
