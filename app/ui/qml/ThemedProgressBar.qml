import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// A busy bar: the moving part in the primary colour over a track in the outline-variant colour.
ProgressBar {
    indeterminate: true
    Material.accent: AppColors.colors.primary
    background: Rectangle {
        implicitHeight: 4
        radius: 2
        color: AppColors.colors.outlineVariant
    }
}
