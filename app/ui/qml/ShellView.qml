import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Kavri.App

// The window's content: navigation (a column when wide, a bottom bar when narrow), the header
// and the pages, each scrolling on its own.
Item {
    id: root
    required property VpnShell shell
    readonly property bool wide: shell.isWide(width)
    // The window gives the shell its size only once the window is complete; what depends on the
    // width waits for it, so nothing is built for a width the window never has.
    readonly property bool sized: width > 0
    readonly property int margin: wide ? 28 : 20

    // Only the navigation of the current width exists. The window opens wide, so the column is
    // read with the shell; parts its first frame does not show are loaded by address, so their
    // types are read only when they are first needed.
    Loader {
        id: navigationColumn
        active: root.sized && root.wide
        visible: active
        width: active ? 192 : 0
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        sourceComponent: NavigationColumn {
            objectName: "navigationColumn"
            shell: root.shell
        }
    }

    // Declared before the header and the pages, so Tab reaches the navigation first in both widths.
    Loader {
        id: navigationBar
        active: root.sized && !root.wide
        visible: active
        height: active ? implicitHeight : 0  // an unloaded bar keeps the size it had
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        Component.onCompleted: setSource("NavigationBar.qml", { objectName: "navigationBar", shell: root.shell })
    }

    // Over the page's content: as wide as it and centred with it, and its middle level with the
    // navigation's product mark.
    Item {
        id: header
        readonly property real available: root.width - navigationColumn.width
        x: navigationColumn.width + Math.round(Math.max(root.margin, (available - width) / 2))
        y: root.margin
        width: Math.min(880, available - 2 * root.margin)
        height: 40

        Heading {
            objectName: "headerTitle"
            visible: root.wide
            // Placed on whole pixels, as a layout would, so texts stay sharp.
            y: Math.round((header.height - height) / 2)
            text: root.shell.shownLabel
        }
        Loader {
            active: root.sized && !root.wide
            visible: active
            // As wide as the mark and name need, less what the header's button takes.
            width: Math.min(implicitWidth, header.width - (headerDisconnect.active ? headerDisconnect.width + 12 : 0))
            y: Math.round((header.height - height) / 2)
            sourceComponent: Brand { objectName: "headerBrand" }
        }
        Loader {
            id: headerDisconnect
            active: root.shell.headerDisconnect
            visible: active
            x: Math.round(header.width - width)
            y: Math.round((header.height - height) / 2)
            Component.onCompleted: setSource("HeaderDisconnect.qml", { shell: root.shell })
        }
    }

    Item {
        anchors {
            left: navigationColumn.right; right: parent.right; top: header.bottom; bottom: navigationBar.top
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: root.shell.loading
            running: Sight.seen
        }

        // A page is made when first shown after start-up and then kept, with its scroll
        // position. It is loaded by address, so the screens' types are read then, and never
        // delay the window's first frame.
        Repeater {
            model: 4
            Loader {
                id: pageLoader
                required property int index
                property bool shownOnce: false
                readonly property bool current: root.shell.shownPage === index
                onCurrentChanged: if (current) shownOnce = true
                anchors.fill: parent
                visible: current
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

    // Made on the first exit request, then kept; loaded by address, so its type is read then.
    Loader {
        id: exitDialog
        Connections {
            target: root.shell
            function onExitConfirmationRequested() {
                if (!exitDialog.item)
                    exitDialog.setSource("ExitDialog.qml", { objectName: "exitDialog", shell: root.shell })
                const dialog = exitDialog.item as T.Popup
                dialog.open()
            }
        }
    }
}
