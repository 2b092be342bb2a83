import QtQuick
import Ferlo

// A legend chip for one float node, in the node's own colours: a dot and
// "label: text", or the node's description and value when either is empty.
Item {
    id: root

    property string physicalId
    property string path
    property string label
    property string text

    implicitWidth: readout.exists ? chip.implicitWidth : 0
    implicitHeight: readout.exists ? chip.implicitHeight : 0
    visible: readout.exists

    FloatReadoutModel {
        id: readout
        physicalId: root.physicalId
        path: root.path
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }

    Rectangle {
        id: chip
        implicitWidth: row.implicitWidth + 12
        implicitHeight: 20
        radius: 10
        color: theme.scheme.inverseSurface

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4

            Rectangle {
                width: 8
                height: 8
                radius: 4
                anchors.verticalCenter: parent.verticalCenter
                color: theme.scheme.inversePrimary
            }
            Text {
                objectName: "chartLegendaText"
                // Reads the value so that the text follows it.
                text: readout.valueText.length >= 0 ? readout.chipText(root.label, root.text) : ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: theme.scheme.inverseOnSurface
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
