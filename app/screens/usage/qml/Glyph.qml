import QtQuick
import QtQuick.Shapes

// A small outlined icon drawn from a path on a 24-unit grid, scaled to `size`.
Item {
    id: root
    property string path
    property color color
    property real size: 24
    property real strokeWidth: 2

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft
        ShapePath {
            fillColor: "transparent"
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: root.path }
        }
    }
}
