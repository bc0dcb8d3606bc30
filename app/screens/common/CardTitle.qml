import QtQuick
import QtQuick.Controls.Material
import Kavri.App

Label {
    font.family: AppColors.theme.font.family
    font.pixelSize: 16
    font.weight: Font.DemiBold
    color: AppColors.colors.onSurface
    wrapMode: Text.Wrap
    Accessible.role: Accessible.Heading
}
