import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Usage

// The whole account's usage: the free plan's allowance and renewal, or the amount transferred.
Card {
    id: root
    required property UsageView view
    readonly property var account: view.account
    spacing: 10

    Label {
        Layout.fillWidth: true
        text: root.account.title
        font: AppColors.theme.titleLarge
        color: AppColors.colors.onSurface
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }
    BodyText {
        Layout.fillWidth: true
        text: root.account.amountLine
    }
    BodyText {
        Layout.fillWidth: true
        visible: text !== ""
        text: root.account.renewalLine
    }
    Label {
        Layout.fillWidth: true
        text: "Counts uploaded and downloaded data across your devices. Gateway updates can take a few seconds."
        font.pixelSize: 13
        color: AppColors.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
}
