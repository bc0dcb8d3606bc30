import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// The model's notice in the error colour, announced by screen readers when it appears or changes.
Label {
    color: AppColors.colors.error
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
}
