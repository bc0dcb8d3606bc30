import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Common
import Kavri.Usage

// "Live traffic": the current rates, the chart of the recent ones and the tunnel's totals.
Card {
    id: root
    required property UsageView view
    required property VpnModel model
    readonly property var traffic: view.traffic
    spacing: 12

    ColumnLayout {
        spacing: 2
        CardTitle { text: "Live traffic" }
        Label {
            objectName: "readingsUnavailable"
            visible: root.traffic.readingsUnavailable
            text: "Readings unavailable"
            font.pixelSize: 12
            color: AppColors.colors.onSurfaceVariant
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 16
        Metric {
            objectName: "download"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Download"
            value: root.traffic.download
            iconPath: "M17 7 L7 17 M7 9 V17 H15"
            color: AppColors.colors.secondary
        }
        Metric {
            objectName: "upload"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Upload"
            value: root.traffic.upload
            iconPath: "M7 17 L17 7 M9 7 H17 V15"
            color: AppColors.colors.primary
        }
    }

    Item {
        objectName: "chartArea"
        Layout.fillWidth: true
        Layout.preferredHeight: 84

        TrafficChart {
            anchors.fill: parent
            visible: root.traffic.showChart
            model: root.model
            downloadColor: AppColors.colors.secondary
            uploadColor: AppColors.colors.primary
            Accessible.role: Accessible.Chart
            Accessible.name: "Recent tunnel download and upload rates"
        }
        BodyText {
            objectName: "chartPlaceholder"
            anchors.centerIn: parent
            width: parent.width
            visible: !root.traffic.showChart
            text: root.traffic.chartPlaceholder
            horizontalAlignment: Text.AlignHCenter
            color: AppColors.colors.onSurfaceVariant
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 24
        BodyText {
            objectName: "downloaded"
            text: root.traffic.downloaded
        }
        BodyText {
            objectName: "uploaded"
            text: root.traffic.uploaded
        }
    }

    Label {
        Layout.fillWidth: true
        text: "Totals for the current tunnel. Allowance is measured by the gateway."
        font.pixelSize: 12
        color: AppColors.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
}
