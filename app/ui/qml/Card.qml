import QtQuick
import Kavri.App

Rectangle {
    color: AppColors.colors.surfaceContainer
    radius: AppColors.theme.cardRadius
    border.width: 1
    border.color: AppColors.colors.outlineVariant
}
