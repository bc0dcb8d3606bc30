import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavri.App
import Kavri.Picker

// "Installed apps": a search over the listed desktop apps; answers with one path through chosen().
KavriDialog {
    id: dialog
    property InstalledAppSearch search
    property string label
    signal chosen(string path)

    title: "Installed apps"
    contentPreferredWidth: 400
    contentHeight: 300

    onOpened: {
        query.text = ""
        query.forceActiveFocus()
    }

    contentItem: body
    // Made with its control rather than deferred, as its parts are reached by id.
    readonly property ColumnLayout body: ColumnLayout {
        spacing: 8

        ThemedTextField {
            id: query
            objectName: "searchStartMenu"
            Layout.fillWidth: true
            placeholderText: dialog.label
            Accessible.name: dialog.label
            onTextChanged: if (dialog.search) dialog.search.text = text
            Keys.onDownPressed: list.forceActiveFocus()
        }
        BodyText {
            visible: dialog.search ? dialog.search.nothingMatches : false
            text: "No matching desktop apps."
            color: AppColors.colors.onSurfaceVariant
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            keyNavigationEnabled: true
            activeFocusOnTab: true
            model: dialog.search ? dialog.search.matches : []
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: app
                objectName: "installedApp"
                focusPolicy: Qt.StrongFocus
                required property var modelData
                required property int index
                width: ListView.view.width
                highlighted: ListView.isCurrentItem && list.activeFocus
                Accessible.name: modelData.name
                Accessible.description: modelData.path
                contentItem: ColumnLayout {
                    spacing: 0
                    BodyText {
                        Layout.fillWidth: true
                        text: app.modelData.name
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: app.modelData.path
                        color: AppColors.colors.onSurfaceVariant
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: 12
                    }
                }
                onClicked: dialog.answer(modelData.path)
                Keys.onReturnPressed: dialog.answer(modelData.path)
                Keys.onEnterPressed: dialog.answer(modelData.path)
            }
        }
    }

    buttons: [
        TextButton {
            text: "Cancel"
            onClicked: dialog.close()
        }
    ]

    function answer(path) {
        close()
        chosen(path)
    }
}
