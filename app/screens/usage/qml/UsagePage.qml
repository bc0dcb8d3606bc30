import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Usage

// The usage page: live traffic, this device's allowance and the account's usage.
ColumnLayout {
    id: root
    required property VpnModel model

    spacing: 16

    UsageView {
        id: usage
        model: root.model
    }

    Label {
        Layout.fillWidth: true
        text: "Your data usage"
        font: AppColors.theme.headlineSmall
        color: AppColors.colors.onSurface
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }
    LiveTrafficSection {
        Layout.fillWidth: true
        view: usage
        model: root.model
    }
    DeviceAllowanceSection {
        Layout.fillWidth: true
        view: usage
    }
    AccountUsageSection {
        Layout.fillWidth: true
        view: usage
    }
}
