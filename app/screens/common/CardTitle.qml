import QtQuick
import Kavri.App

Heading {
    font.family: AppColors.theme.font.family
    font.pixelSize: 16
    font.weight: Font.DemiBold
}
