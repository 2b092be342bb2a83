import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The program-change map of a device: one row per entry of the list the
// control drives, each with the program change that selects it; a warning
// while one program change selects more than one entry.
Item {
    id: root
    objectName: "midiPcScreen"

    property string physicalId
    property string path

    implicitWidth: 600
    implicitHeight: 64 + Math.min(rowsView.contentHeight, 480) + warningPanel.implicitHeight + 8

    MidiPcScreenModel {
        id: pcMap
        physicalId: root.physicalId
        path: root.path
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }

    ColumnLayout {
        anchors.fill: parent
        visible: pcMap.exists
        spacing: 0

        Item {
            objectName: "midiPcTitleBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            ColumnLayout {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 2
                Label {
                    objectName: "midiPcAppName"
                    Layout.fillWidth: true
                    text: pcMap.applicationName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: theme.scheme.onSurfaceVariant
                }
                Label {
                    objectName: "midiPcTitle"
                    Layout.fillWidth: true
                    text: pcMap.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 18
                    font.weight: Font.Medium
                    color: theme.scheme.onSurface
                }
            }
        }

        ListView {
            id: rowsView
            objectName: "midiPcRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: pcMap.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: MidiPCRow {
                required property var modelData
                required property int index
                objectName: "midiPcRow_" + index
                width: rowsView.width
                scheme: theme.scheme
                label: modelData.label
                number: modelData.number
                onChanged: step => pcMap.change(index, step)
            }
        }

        ZetOpenAnimation {
            id: warningPanel
            objectName: "midiPcWarning"
            Layout.fillWidth: true
            // Inside the screen's rounded card, not over its edge.
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 8
            open: pcMap.duplicates

            Rectangle {
                width: warningPanel.width
                implicitHeight: warningRow.implicitHeight + 16
                radius: 8
                color: theme.scheme.errorContainer

                RowLayout {
                    id: warningRow
                    anchors.fill: parent
                    anchors.margins: 8
                    anchors.leftMargin: 16
                    spacing: 12
                    Icon {
                        name: "warning"
                        size: 24
                        color: theme.scheme.onErrorContainer
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            text: Screens.texts.warning
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: theme.scheme.onErrorContainer
                        }
                        Label {
                            objectName: "midiPcWarningText"
                            Layout.fillWidth: true
                            text: Screens.texts.duplicateProgramChange
                            wrapMode: Text.WordWrap
                            font.pixelSize: 13
                            color: theme.scheme.onErrorContainer
                        }
                    }
                }
            }
        }
    }
}
