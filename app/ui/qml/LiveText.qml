import QtQuick
import Kavri.App

// A text that screen readers announce when it appears or changes. The role sits on a plain item
// around the label: a label's own role is always read as static text.
Item {
    id: region
    property alias text: label.text
    property alias color: label.color
    property alias horizontalAlignment: label.horizontalAlignment
    property alias lineHeight: label.lineHeight
    property int role: Accessible.StatusBar

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: role
    Accessible.name: text

    BodyText {
        id: label
        width: region.width
        Accessible.ignored: true
    }
}
