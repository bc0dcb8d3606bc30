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

        Loader {
            Layout.fillWidth: true
            sourceComponent: root.content === ShellPage.SignIn ? signIn
                           : root.content === ShellPage.AccountPanel ? accountPanel : null
        }
        ActionNotice {
            Layout.fillWidth: true
            visible: root.shell.pageNotices[root.page]
            text: root.shell.message
        }
    }

    Component {
        id: signIn
        SignInView { shell: root.shell }
    }
    Component {
        id: accountPanel
        AccountPanel { shell: root.shell }
    }
}
