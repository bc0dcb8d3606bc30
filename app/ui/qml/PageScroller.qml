import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App

// One page: its own vertical scroll position, margins on every side, at most 880 wide and centred
// at the top. Holds the page's screen (those that exist) and, where it belongs, the notice.
Flickable {
    id: root
    required property VpnShell shell
    required property int page
    property int margin: 28
    readonly property int content: shell.pageContents[page]

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * margin
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: Math.max(root.margin, (root.width - width) / 2)
        y: root.margin
        width: Math.min(880, root.width - 2 * root.margin)
        spacing: 16

        // Each screen is loaded by address when its page first shows it, so a screen's types are
        // read only once the user gets there.
        Loader {
            id: screen
            Layout.fillWidth: true
        }
        ActionNotice {
            objectName: "pageNotice"
            Layout.fillWidth: true
            visible: root.shell.pageNotices[root.page]
            text: root.shell.message
        }
    }

    Connections {
        target: screen.item
        ignoreUnknownSignals: true
        function onOpenSettings() { root.shell.select(ShellPage.Settings) }
        function onRevealRequested(item) { root.reveal(item) }
    }

    // Brings the item into view once the next frame has laid it out (an item that has just
    // appeared is not yet in its place).
    property Item revealing: null
    function reveal(item) {
        revealing = item
        Window.window.requestUpdate()
    }
    Connections {
        target: root.revealing ? root.Window.window : null
        function onFrameSwapped() {
            const item = root.revealing
            root.revealing = null
            root.bringIntoView(item)
        }
    }
    // Scrolls just enough to show the whole item, with the page's margin around it.
    function bringIntoView(item) {
        if (!item || !item.visible)
            return
        const top = item.mapToItem(root.contentItem, 0, 0).y - root.margin
        const bottom = top + item.height + 2 * root.margin
        if (bottom > root.contentY + root.height)
            root.contentY = Math.min(bottom - root.height, root.contentHeight - root.height)
        if (top < root.contentY)
            root.contentY = Math.max(0, top)
    }

    // A control that takes the focus (Tab reaches it) is scrolled into view, when it is on this page.
    Connections {
        target: root.visible ? root.Window.window : null
        function onActiveFocusItemChanged() {
            const item = root.Window.window.activeFocusItem
            for (let parent = item; parent; parent = parent.parent) {
                if (parent === root.contentItem)
                    return root.reveal(item)
            }
        }
    }

    // The content may change while the page is being made: its screen is made once it is complete.
    property bool complete: false
    onContentChanged: if (complete) showScreen()
    Component.onCompleted: {
        complete = true
        showScreen()
    }

    function showScreen() {
        const shell = root.shell
        switch (root.content) {
        case ShellPage.SignIn:
            return screen.setSource("SignInView.qml", { shell })
        case ShellPage.AccountPanel:
            return screen.setSource("AccountPanel.qml", { shell })
        case ShellPage.ConnectionScreen:
            return screen.setSource("../Connection/ConnectionPage.qml", { model: shell.model })
        case ShellPage.UsageScreen:
            return screen.setSource("../Usage/UsagePage.qml", { model: shell.model })
        case ShellPage.AccountScreen:
            return screen.setSource("../Account/AccountPage.qml", { shell })
        case ShellPage.SettingsScreen:
            return screen.setSource("../Settings/SettingsPage.qml", { shell })
        }
        screen.source = ""
    }
}
