import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Picker
import Kavri.Settings

// The settings page: appearance, start-up, the kill switch, split tunnelling and the version.
ColumnLayout {
    id: root
    required property VpnShell shell
    spacing: 16
    // Asks the page's scroller to bring an item into view.
    signal revealRequested(Item item)

    readonly property string lightIcon: "M16 12 A4 4 0 1 1 8 12 A4 4 0 1 1 16 12 Z M12 2.5 V4.5 M12 19.5 V21.5 M2.5 12 H4.5 M19.5 12 H21.5 M5.3 5.3 L6.7 6.7 M17.3 17.3 L18.7 18.7 M5.3 18.7 L6.7 17.3 M17.3 6.7 L18.7 5.3"
    readonly property string darkIcon: "M19.5 14.5 A8 8 0 1 1 9.5 4.5 A6.5 6.5 0 0 0 19.5 14.5 Z"
    readonly property string appsIcon: "M5 5 H9 V9 H5 Z M15 5 H19 V9 H15 Z M5 15 H9 V19 H5 Z M15 15 H19 V19 H15 Z"
    readonly property string chevronIcon: "M9.5 6 L15.5 12 L9.5 18"
    readonly property string expandIcon: "M6 9.5 L12 15.5 L18 9.5"

    SettingsView {
        id: page
        model: root.shell.model
        onBypassSaveFinished: (saved) => Qt.callLater(root.revealRequested, saved ? bypassSaved : notice)
    }

    // Pages stay loaded; shown again, this one starts afresh.
    onVisibleChanged: if (visible) page.startAfresh()

    component CardTitle: Heading {}
    component Muted: BodyText {
        Layout.fillWidth: true
        color: AppColors.colors.onSurfaceVariant
    }
    // One half of the two-segment choice: the outer end rounded, the inner one square, so the two
    // halves form one outlined pill.
    component Segment: RadioButton {
        id: segment
        property string iconPath
        property bool leading: false

        focusPolicy: Qt.TabFocus
        Layout.preferredWidth: 132
        padding: 0
        indicator: null
        font: AppColors.theme.font
        contentItem: Item {
            implicitHeight: 40
            RowLayout {
                anchors.centerIn: parent
                spacing: 8
                PathIcon {
                    path: segment.iconPath
                    color: segment.checked ? AppColors.colors.onPrimaryContainer : AppColors.colors.onSurface
                }
                Label {
                    text: segment.text
                    font: segment.font
                    color: segment.checked ? AppColors.colors.onPrimaryContainer : AppColors.colors.onSurface
                }
            }
        }
        background: Item {
            clip: true
            Rectangle {
                x: segment.leading ? 0 : -radius
                width: parent.width + radius
                height: parent.height
                radius: height / 2
                color: segment.checked ? AppColors.colors.primaryContainer
                     : segment.hovered ? AppColors.colors.surface : "transparent"
                border.width: 1
                border.color: AppColors.colors.outline
            }
            Rectangle {
                visible: !segment.leading
                width: 1
                height: parent.height
                color: AppColors.colors.outline
            }
        }
    }
    // A row that opens or shows more: the whole width can be chosen, its tint reaching into the
    // card's margin so its content lines up with the card's other text.
    component RowButton: AbstractButton {
        id: rowButton
        focusPolicy: Qt.TabFocus
        Layout.fillWidth: true
        leftInset: -12
        rightInset: -12
        topPadding: 8
        bottomPadding: 8
        background: Rectangle {
            radius: 12
            color: rowButton.down || rowButton.hovered ? AppColors.colors.surface : "transparent"
            FocusRing {
                shown: rowButton.visualFocus
                shapeRadius: parent.radius
            }
        }
    }

    // Appearance
    Card {
        Layout.fillWidth: true
        spacing: 16
        CardTitle { text: "Appearance" }
        Item {
            id: appearanceModes
            readonly property bool visualFocus: lightMode.visualFocus || darkMode.visualFocus
            implicitWidth: modeRow.implicitWidth
            implicitHeight: modeRow.implicitHeight
            FocusRing {
                shown: appearanceModes.visualFocus
                shapeRadius: height / 2
            }
            RowLayout {
                id: modeRow
                spacing: 0
                ButtonGroup { id: modes }
                Segment {
                    id: lightMode
                    objectName: "lightMode"
                    leading: true
                    text: "Light"
                    iconPath: root.lightIcon
                    ButtonGroup.group: modes
                    checked: root.shell.themeMode === ThemeMode.Light
                    onClicked: root.shell.changeTheme(ThemeMode.Light)
                }
                Segment {
                    id: darkMode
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

    // Start-up
    Card {
        Layout.fillWidth: true
        spacing: 12
        visible: root.shell.signInStart.available
        CardTitle { text: "Start-up" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                BodyText {
                    Layout.fillWidth: true
                    text: "Start Kavri VPN when I sign in"
                }
                Muted {
                    id: signInStartProblem
                    visible: text !== ""
                    text: root.shell.signInStart.problem
                }
            }
            Switch {
                id: signInStart
                objectName: "signInStart"
                focusPolicy: Qt.TabFocus
                checked: root.shell.signInStart.on
                Accessible.name: "Start Kavri VPN when I sign in"
                Accessible.description: signInStartProblem.text
                onToggled: {
                    root.shell.signInStart.change(checked)
                    checked = Qt.binding(() => root.shell.signInStart.on)
                }
                FocusRing {
                    shown: signInStart.visualFocus
                    shapeRadius: height / 2
                }
            }
        }
    }

    // Connection safety
    Card {
        Layout.fillWidth: true
        spacing: 12
        CardTitle { text: "Connection safety" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                BodyText {
                    text: "Persistent kill switch"
                    opacity: killSwitch.enabled ? 1 : AppColors.theme.disabledOpacity
                }
                Muted {
                    id: killSwitchLine
                    text: page.killSwitchLine
                }
            }
            Switch {
                id: killSwitch
                objectName: "killSwitch"
                focusPolicy: Qt.TabFocus
                checked: page.killSwitchOn
                enabled: page.killSwitchEnabled
                Accessible.name: "Persistent kill switch"
                Accessible.description: killSwitchLine.text
                onToggled: {
                    page.changeKillSwitch(checked)
                    checked = Qt.binding(() => page.killSwitchOn)
                }
                FocusRing {
                    shown: killSwitch.visualFocus
                    shapeRadius: height / 2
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

    // Advanced
    Card {
        Layout.fillWidth: true
        spacing: 8

        RowButton {
            objectName: "advanced"
            topPadding: 0
            bottomPadding: 0
            topInset: -8
            bottomInset: -8
            Accessible.role: Accessible.Button
            Accessible.name: "Advanced, Split tunneling"
            Accessible.description: page.advancedExpanded ? "Expanded" : "Collapsed"
            onClicked: page.advancedExpanded = !page.advancedExpanded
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
            Layout.topMargin: 8
            spacing: 8

            Label {
                text: "Split tunneling by IP address"
                color: bypassField.activeFocus ? AppColors.colors.primary : AppColors.colors.onSurfaceVariant
                opacity: bypassField.enabled ? 1 : AppColors.theme.disabledOpacity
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
                    placeholderTextColor: AppColors.colors.onSurfaceVariant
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
                        opacity: bypassField.enabled ? 1 : AppColors.theme.disabledOpacity
                    }
                }
            }
            Muted {
                id: bypassLine
                text: page.bypassLine
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 24
                TextButton {
                    objectName: "saveBypass"
                    text: "Save bypass list"
                    enabled: page.bypassEnabled
                    onClicked: page.saveBypass()
                }
                LiveText {
                    id: bypassSaved
                    objectName: "bypassSaved"
                    Layout.fillWidth: true
                    visible: page.bypassSaved
                    text: "Bypass list saved."
                    color: AppColors.colors.primary
                    lineHeight: 1  // one line, level with the button's text
                }
            }

            RowButton {
                id: appRow
                objectName: "appSplit"
                visible: page.appRoutingShown
                enabled: page.appRoutingEnabled
                Accessible.role: Accessible.Button
                Accessible.name: "App split tunneling"
                Accessible.description: page.appRoutingLine
                onClicked: page.openApplicationPicker()
                contentItem: RowLayout {
                    spacing: 12
                    opacity: appRow.enabled ? 1 : AppColors.theme.disabledOpacity
                    PathIcon {
                        path: root.appsIcon
                        color: AppColors.colors.onSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        BodyText { text: "App split tunneling" }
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

    ActionNotice {
        id: notice
        objectName: "settingsNotice"
        Layout.fillWidth: true
        Layout.topMargin: -4  // a 12-point gap below the card, not 16
        visible: text !== ""
        text: root.shell.message
    }

    // About
    Card {
        Layout.fillWidth: true
        spacing: 2
        BodyText { text: "About Kavri VPN" }
        Muted { text: page.versionLine }
        Muted {
            Layout.topMargin: 12
            text: "For a problem report: the app’s state, the routes and the firewall rules in one file. Your sign-in and keys stay out of it."
        }
        OutlinedButton {
            objectName: "saveDiagnostics"
            Layout.topMargin: 8
            text: "Save diagnostics…"
            enabled: !page.savingDiagnostics
            onClicked: page.saveDiagnostics()
        }
    }

    ApplicationPickerPage {
        picker: page.picker
        onClosed: page.closeApplicationPicker()
    }
}
