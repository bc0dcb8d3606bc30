import QtQuick
import Kavri.App
import Kavri.Connection

// The connection page. Two columns (3 to 2) from 670 points of content width: status and
// session on the left, location and safety on the right; one column below that.
Item {
    id: root
    required property VpnModel model
    signal openSettings()

    readonly property bool twoColumns: view.twoColumns(width)
    readonly property real gap: 16
    readonly property real leftWidth: twoColumns ? (width - gap) * 3 / 5 : width
    readonly property real rightX: twoColumns ? leftWidth + gap : 0
    readonly property real rightWidth: twoColumns ? width - rightX : width

    function below(item) { return item.visible ? item.y + item.height + gap : item.y }

    implicitHeight: twoColumns ? Math.max(below(session), below(protection)) - gap : below(protection) - gap

    ConnectionView {
        id: view
        model: root.model
        onOpenSettings: root.openSettings()
    }

    StatusSection {
        id: status
        view: view
        model: root.model
        width: root.leftWidth
        height: implicitHeight
    }
    LocationSection {
        id: location
        view: view
        x: root.rightX
        y: root.twoColumns ? 0 : root.below(status)
        width: root.rightWidth
        height: implicitHeight
    }
    SessionSection {
        id: session
        view: view
        y: root.below(root.twoColumns ? status : location)
        width: root.leftWidth
        height: implicitHeight
    }
    ProtectionSection {
        id: protection
        view: view
        x: root.rightX
        y: root.twoColumns ? root.below(location) : root.below(session)
        width: root.rightWidth
        height: implicitHeight
    }
}
