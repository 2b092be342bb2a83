import QtQuick
import QtQuick.Layouts
import Ferlo

// The roaster's manual or automatic switch: the mode and its value, and a
// button that turns it over (a two-option mode only), locked while the machine
// roasts under manual control.
Rectangle {
    id: root
    objectName: "roasterModeSwitch"

    property string physicalId
    property string path
    // The panel's model: it knows the machine's phase and writes the mode.
    property var roaster
    property bool compact: false
    property var scheme: Theme.scheme

    readonly property bool switchEnabled: roaster ? roaster.modeSwitchEnabled : false

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 48
    radius: 12
    color: scheme.surfaceContainerLow
    border.width: 1
    border.color: scheme.outlineVariant

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        spacing: 8

        Column {
            Layout.fillWidth: root.compact
            Text {
                text: (root.roaster ? root.roaster.modeTitle : "") + Screens.texts.titleSeparator
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: root.scheme.onSurfaceVariant
            }
            Text {
                objectName: "roasterModeValue"
                width: root.compact ? implicitWidth : 56
                text: root.roaster ? root.roaster.modeValue : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                font.bold: true
                color: root.scheme.onSurface
            }
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            color: root.scheme.outlineVariant
        }
        IconButton {
            id: button
            objectName: "roasterModeButton"
            scheme: root.scheme
            enabled: root.switchEnabled
            iconName: root.roaster && root.roaster.manual ? "pan_tool" : "trending_up"
            iconColor: root.scheme.primary
            onClicked: root.roaster.switchMode()

            Rectangle {
                objectName: "roasterModeLock"
                visible: !root.switchEnabled
                anchors.right: parent.right
                anchors.top: parent.top
                width: 16
                height: 16
                radius: 8
                color: root.scheme.errorContainer
                Icon {
                    anchors.centerIn: parent
                    name: "lock"
                    size: 11
                    color: root.scheme.onErrorContainer
                }
            }
        }
    }
}
