import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Picker
import Kavri.Settings

// The settings page: appearance, the kill switch, split tunnelling and the version.
ColumnLayout {
    id: root
    required property VpnShell shell
    spacing: 16

    readonly property string lightIcon: "M16 12 A4 4 0 1 1 8 12 A4 4 0 1 1 16 12 Z M12 2.5 V4.5 M12 19.5 V21.5 M2.5 12 H4.5 M19.5 12 H21.5 M5.3 5.3 L6.7 6.7 M17.3 17.3 L18.7 18.7 M5.3 18.7 L6.7 17.3 M17.3 6.7 L18.7 5.3"
    readonly property string darkIcon: "M19.5 14.5 A8 8 0 1 1 9.5 4.5 A6.5 6.5 0 0 0 19.5 14.5 Z"
    readonly property string appsIcon: "M5 5 H9 V9 H5 Z M15 5 H19 V9 H15 Z M5 15 H9 V19 H5 Z M15 15 H19 V19 H15 Z"
    readonly property string chevronIcon: "M9.5 6 L15.5 12 L9.5 18"
    readonly property string expandIcon: "M6 9.5 L12 15.5 L18 9.5"

    SettingsView {
        id: page
        model: root.shell.model
    }

    component CardTitle: Label {
        font: AppColors.theme.titleLarge
        color: AppColors.colors.onSurface
        Accessible.role: Accessible.Heading
    }
    component Muted: Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: AppColors.colors.onSurfaceVariant
    }
    component Segment: Button {
        id: segment
        property string iconPath
        checkable: true
        flat: true
        Layout.preferredWidth: 132
        font: AppColors.theme.font
        Accessible.role: Accessible.RadioButton
        Accessible.checked: checked
        contentItem: RowLayout {
            spacing: 8
            PathIcon {
                path: segment.iconPath
                color: segment.checked ? AppColors.colors.onPrimaryContainer : AppColors.colors.onSurface
            }
            Label {
                text: segment.text
                color: segment.checked ? AppColors.colors.onPrimaryContainer : AppColors.colors.onSurface
            }
        }
        background: Rectangle {
            implicitHeight: 40
            radius: 20
            color: segment.checked ? AppColors.colors.primaryContainer : "transparent"
            border.width: segment.visualFocus ? 2 : 1
            border.color: segment.visualFocus ? AppColors.colors.primary : AppColors.colors.outline
        }
    }

    // Appearance
    Card {
        Layout.fillWidth: true
        implicitHeight: appearance.implicitHeight + 48
        ColumnLayout {
            id: appearance
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16
            CardTitle { text: "Appearance" }
            RowLayout {
                spacing: 8
                ButtonGroup { id: modes }
                Segment {
                    objectName: "lightMode"
                    text: "Light"
                    iconPath: root.lightIcon
                    ButtonGroup.group: modes
                    checked: root.shell.themeMode === ThemeMode.Light
                    onClicked: root.shell.changeTheme(ThemeMode.Light)
                }
                Segment {
                    objectName: "darkMode"
                    text: "Dark"
                    iconPath: root.darkIcon
                    ButtonGroup.group: modes
                    checked: root.shell.themeMode === ThemeMode.Dark
                    onClicked: root.shell.changeTheme(ThemeMode.Dark)
                }
            }
        }
    }

    // Connection safety
    Card {
        Layout.fillWidth: true
        implicitHeight: safety.implicitHeight + 48
        ColumnLayout {
            id: safety
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12
            CardTitle { text: "Connection safety" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: "Persistent kill switch"
                        color: AppColors.colors.onSurface
                        font: AppColors.theme.bodyMedium
                    }
                    Muted {
                        id: killSwitchLine
                        text: page.killSwitchLine
                    }
                }
                Switch {
                    objectName: "killSwitch"
                    checked: page.killSwitchOn
                    enabled: page.killSwitchEnabled
                    Accessible.name: "Persistent kill switch"
                    Accessible.description: killSwitchLine.text
                    onToggled: {
                        page.changeKillSwitch(checked)
                        checked = Qt.binding(() => page.killSwitchOn)
                    }
                }
            }
            TextButton {
                visible: page.retryShown
                enabled: page.retryEnabled
                text: "Retry firewall status"
                onClicked: page.retryFirewallStatus()
            }
        }
    }

    // Advanced
    Card {
        Layout.fillWidth: true
        implicitHeight: advanced.implicitHeight + 16
        ColumnLayout {
            id: advanced
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 8

            ItemDelegate {
                id: advancedHeader
                objectName: "advanced"
                focusPolicy: Qt.StrongFocus
                Layout.fillWidth: true
                Accessible.role: Accessible.Button
                Accessible.name: "Advanced, Split tunneling"
                Accessible.description: page.advancedExpanded ? "Expanded" : "Collapsed"
                onClicked: page.advancedExpanded = !page.advancedExpanded
                background: Rectangle {
                    radius: 12
                    color: advancedHeader.down || advancedHeader.hovered ? AppColors.colors.surface : "transparent"
                    border.width: advancedHeader.visualFocus ? 2 : 0
                    border.color: AppColors.colors.primary
                }
                contentItem: RowLayout {
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        CardTitle { text: "Advanced" }
                        Muted { text: "Split tunneling" }
                    }
                    PathIcon {
                        path: root.expandIcon
                        color: AppColors.colors.onSurfaceVariant
                        rotation: page.advancedExpanded ? 180 : 0
                    }
                }
            }

            ColumnLayout {
                visible: page.advancedExpanded
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                spacing: 8

                Label {
                    text: "Split tunneling by IP address"
                    color: bypassField.activeFocus ? AppColors.colors.primary : AppColors.colors.onSurfaceVariant
                }
                ScrollView {
                    id: bypassScroll
                    Layout.fillWidth: true
                    // Two to four lines, then it scrolls.
                    Layout.preferredHeight: Math.min(Math.max(bypassField.lineCount, 2), 4)
                                            * bypassField.font.pixelSize * 1.5 + bypassField.topPadding + bypassField.bottomPadding
                    TextArea {
                        id: bypassField
                        objectName: "bypassField"
                        text: page.bypassText
                        enabled: page.bypassEnabled
                        placeholderText: "192.168.1.0/24"
                        color: AppColors.colors.onSurface
                        font: AppColors.theme.bodyMedium
                        wrapMode: TextEdit.NoWrap
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 12
                        bottomPadding: 12
                        Accessible.name: "Split tunneling by IP address"
                        Accessible.description: bypassLine.text
                        onTextChanged: page.bypassText = text
                        // Tab leaves the field, as in every other field.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        background: Rectangle {
                            color: AppColors.colors.surface
                            radius: AppColors.theme.fieldRadius
                            border.width: bypassField.activeFocus ? 2 : 1
                            border.color: bypassField.activeFocus ? AppColors.colors.primary : AppColors.colors.outline
                            opacity: bypassField.enabled ? 1 : 0.6
                        }
                    }
                }
                Muted {
                    id: bypassLine
                    text: page.bypassLine
                }
                TextButton {
                    objectName: "saveBypass"
                    text: "Save bypass list"
                    enabled: page.bypassEnabled
                    onClicked: page.saveBypass()
                }

                ItemDelegate {
                    id: appRow
                    objectName: "appSplit"
                    focusPolicy: Qt.StrongFocus
                    visible: page.appRoutingShown
                    enabled: page.appRoutingEnabled
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "App split tunneling"
                    Accessible.description: page.appRoutingLine
                    onClicked: page.openApplicationPicker()
                    background: Rectangle {
                        radius: 12
                        color: appRow.down || appRow.hovered ? AppColors.colors.surface : "transparent"
                        border.width: appRow.visualFocus ? 2 : 0
                        border.color: AppColors.colors.primary
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        opacity: appRow.enabled ? 1 : 0.5
                        PathIcon {
                            path: root.appsIcon
                            color: AppColors.colors.onSurfaceVariant
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                text: "App split tunneling"
                                color: AppColors.colors.onSurface
                                font: AppColors.theme.bodyMedium
                            }
                            Muted { text: page.appRoutingLine }
                        }
                        PathIcon {
                            path: root.chevronIcon
                            color: AppColors.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    ActionNotice {
        objectName: "settingsNotice"
        Layout.fillWidth: true
        Layout.topMargin: -4  // a 12-point gap below the card, not 16
        visible: text !== ""
        text: root.shell.message
    }

    // About
    Card {
        Layout.fillWidth: true
        implicitHeight: about.implicitHeight + 48
        ColumnLayout {
            id: about
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 2
            Label {
                text: "About Kavri VPN"
                color: AppColors.colors.onSurface
                font: AppColors.theme.bodyMedium
            }
            Muted { text: page.versionLine }
        }
    }

    ApplicationPickerPage {
        picker: page.picker
        onClosed: page.closeApplicationPicker()
    }
}
