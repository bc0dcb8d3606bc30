import QtQuick
import QtQuick.Controls.Material
import Kavri.App

// The root: title, themes and the transient-message area, with the shell as its home.
ApplicationWindow {
    id: window
    required property KavriVpnApp app

    visible: false
    title: app.title
    color: AppColors.colors.surface
    font: AppColors.theme.font
    // Set once made: Qt 6.4 declares no QML type for a locale, so a binding cannot be checked.
    Component.onCompleted: window.locale = Qt.locale("en_US")
    Material.theme: AppColors.theme.dark ? Material.Dark : Material.Light
    Material.primary: AppColors.colors.primary
    Material.accent: AppColors.colors.primary
    Material.background: AppColors.colors.surface
    Material.foreground: AppColors.colors.onSurface

    ShellView {
        anchors.fill: parent
        shell: window.app.shell
    }

    MessageArea {
        messages: window.app.messages
        // Within the window, so a long message wraps instead of running off its edges.
        width: Math.min(implicitWidth, parent.width - 32)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 10
    }
}
