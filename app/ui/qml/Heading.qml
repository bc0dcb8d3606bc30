import QtQuick
import Kavri.App

// A heading as screen readers know it: a plain text item keeps the heading role, a label does not.
Text {
    font: AppColors.theme.titleLarge
    color: AppColors.colors.onSurface
    wrapMode: Text.Wrap
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
