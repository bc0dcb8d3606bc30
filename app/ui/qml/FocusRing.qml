import QtQuick
import Kavri.App

// The keyboard-focus mark of every control we draw: a ring in the primary colour just outside the
// control's shape, shown while `shown` holds: the control binds it to its keyboard focus.
Rectangle {
    required property bool shown
    property real shapeRadius: 0

    readonly property real gap: AppColors.theme.focusRingGap + AppColors.theme.focusRingWidth
    x: -gap
    y: -gap
    width: parent.width + 2 * gap
    height: parent.height + 2 * gap
    radius: Math.min(height / 2, shapeRadius + gap)
    visible: shown
    color: "transparent"
    border.width: AppColors.theme.focusRingWidth
    border.color: AppColors.colors.primary
}
