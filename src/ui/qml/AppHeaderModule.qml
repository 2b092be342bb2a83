import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The device's header bar: logo, name lines, power switch and, on narrower
// windows, the button that opens the device information.
Rectangle {
    id: header
    objectName: "appHeader"

    property string physicalId
    property bool showMenuButton: false
    property var scheme: Theme.scheme

    signal openMenu()

    implicitHeight: 64
    color: scheme.surface

    HeaderModel {
        id: lines
        physicalId: header.physicalId
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 12

        LogoLoader {
            physicalId: header.physicalId
            size: 24
            scheme: header.scheme
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Scaled down, never cut, when the window is narrow.
            Column {
                id: titleBlock
                anchors.verticalCenter: parent.verticalCenter
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                transformOrigin: Item.Left

                Label {
                    objectName: "headerTitle"
                    text: lines.title
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    color: header.scheme.onSurface
                }

                Label {
                    objectName: "headerSubtitle"
                    text: lines.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: header.scheme.onSurfaceVariant
                }
            }
        }

        OnOffSwitch {
            physicalId: header.physicalId
            folderPath: "root\\app"
            scheme: header.scheme
        }

        IconButton {
            visible: header.showMenuButton
            objectName: "headerMenuButton"
            Accessible.name: Screens.texts.openMenu
            scheme: header.scheme
            iconName: "menu"
            onClicked: header.openMenu()
        }
    }
}
