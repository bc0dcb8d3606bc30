import QtQuick
import QtQuick.Controls.Material
import Kavri.App

Button {
    flat: true
    Material.foreground: AppColors.colors.primary
    font: AppColors.theme.font
}
