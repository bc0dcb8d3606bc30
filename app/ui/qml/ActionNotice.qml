import QtQuick
import Kavri.App

// The model's notice in the error colour, announced by screen readers when it appears or changes.
LiveText {
    color: AppColors.colors.error
    role: Accessible.AlertMessage
}
