import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A system folder's entry in the device information panel.
ItemDelegate {
    id: entry

    property string physicalId
    property string path
    property bool highlighted_: false
    property string iconName: "arrow_back"

    signal tap()

    SystemFolderModel {
        id: model
        physicalId: entry.physicalId
        path: entry.path
    }

    DeviceTheme {
        id: folderTheme
        physicalId: entry.physicalId
        nodePath: entry.path
    }

    readonly property var scheme: folderTheme.scheme

    implicitHeight: 44
    onClicked: entry.tap()
    focusPolicy: Qt.StrongFocus  // a row is a stop of the Tab order too
    Keys.onReturnPressed: entry.tap()
    Keys.onEnterPressed: entry.tap()

    FocusRing {
        anchors.margins: 2
        shown: entry.visualFocus
        scheme: entry.scheme
        radius: 8
    }
    background: Rectangle {
        color: entry.highlighted_ ? entry.scheme.surfaceContainer : "transparent"
    }

    contentItem: RowLayout {
        spacing: 8
        Icon {
            name: entry.iconName
            size: 20
            color: entry.highlighted_ ? entry.scheme.onSurfaceVariant : entry.scheme.onSurface
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: model.title
                textFormat: Text.PlainText
                color: entry.highlighted_ ? entry.scheme.onSurfaceVariant : entry.scheme.onSurface
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                transformOrigin: Item.Right
            }
        }
    }
}
