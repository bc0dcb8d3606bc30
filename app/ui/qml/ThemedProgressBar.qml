import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// A busy bar: the moving part in the primary colour over a track in the outline-variant colour.
// It moves only where it can be seen.
ProgressBar {
    indeterminate: Sight.seen
    Material.accent: AppColors.colors.primary
    background: Rectangle {
        implicitHeight: 4
        radius: 2
        color: AppColors.colors.outlineVariant
    }
}
