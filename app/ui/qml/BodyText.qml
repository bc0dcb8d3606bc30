import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// Body text of every screen and dialog: the theme's body style with its line height, wrapped
// (a text that elides sets `wrapMode: Text.NoWrap`).
Label {
    font: AppColors.theme.bodyMedium
    lineHeight: AppColors.theme.bodyLineHeight
    wrapMode: Text.Wrap
    color: AppColors.colors.onSurface
}
