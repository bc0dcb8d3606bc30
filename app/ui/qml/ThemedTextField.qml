import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// A text field of the theme: filled with the surface colour, a rounded border in the outline
// colour that turns 2 wide and primary while the field has the focus, and the error colour when
// `problem` is set.
TextField {
    id: input
    property bool problem: false

    color: AppColors.colors.onSurface
    placeholderTextColor: AppColors.colors.onSurfaceVariant
    font: AppColors.theme.bodyMedium
    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12
    background: Rectangle {
        implicitHeight: 48
        color: AppColors.colors.surface
        radius: AppColors.theme.fieldRadius
        border.width: input.activeFocus ? 2 : 1
        border.color: input.problem ? AppColors.colors.error
                    : input.activeFocus ? AppColors.colors.primary : AppColors.colors.outline
        opacity: input.enabled ? 1 : AppColors.theme.disabledOpacity
    }
}
