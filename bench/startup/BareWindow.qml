import QtQuick
import QtQuick.Controls.Material

ApplicationWindow {
    width: 1040
    height: 760
    x: 10
    y: 10
    visible: true
    title: "Bare"
    Label {
        anchors.centerIn: parent
        text: "Bare window"
    }
}
