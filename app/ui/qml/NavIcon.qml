import QtQuick
import QtQuick.Shapes

// One outlined navigation icon, drawn from a 24-unit path.
Shape {
    id: icon
    property alias path: outline.path
    property color color

    implicitWidth: 24
    implicitHeight: 24
    antialiasing: true
    ShapePath {
        fillColor: "transparent"
        strokeColor: icon.color
        strokeWidth: 1.8
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        PathSvg { id: outline }
    }
}
