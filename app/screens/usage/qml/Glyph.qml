import QtQuick

// A small outlined icon drawn from an SVG path on a 24-unit grid, scaled to `size`.
Canvas {
    id: root
    property string path
    property color color
    property real size: 24
    property real strokeWidth: 2

    implicitWidth: size
    implicitHeight: size
    onPathChanged: requestPaint()
    onColorChanged: requestPaint()
    onSizeChanged: requestPaint()

    onPaint: {
        const context = getContext("2d")
        context.reset()
        context.scale(width / 24, height / 24)
        context.strokeStyle = root.color
        context.lineWidth = root.strokeWidth
        context.lineCap = "round"
        context.lineJoin = "round"
        context.path = root.path
        context.stroke()
    }
}
