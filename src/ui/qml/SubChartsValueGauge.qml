import QtQuick
import Ferlo

// A level gauge beside a sub-chart: a box filled from the bottom as far as
// the node's value reaches into its range, the value over it.
Item {
    id: root

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    implicitWidth: readout.exists ? 40 : 0
    implicitHeight: readout.exists ? 48 : 0
    visible: readout.exists

    FloatReadoutModel {
        id: readout
        physicalId: root.physicalId
        path: root.path
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: root.scheme.outlineVariant
        clip: true

        Rectangle {
            objectName: "gaugeBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: readout.value === readout.value ? readout.barHeight(root.height) : 4  // follows the value
            color: Qt.rgba(root.scheme.primary.r, root.scheme.primary.g, root.scheme.primary.b, 128 / 255)
        }
        Text {
            anchors.centerIn: parent
            text: readout.bareValueText
            textFormat: Text.PlainText
            font.pixelSize: 12
            fontSizeMode: Text.HorizontalFit
            width: parent.width - 4
            horizontalAlignment: Text.AlignHCenter
            color: root.scheme.onSurface
        }
        Text {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 2
            text: readout.unit
            textFormat: Text.PlainText
            font.pixelSize: 8
            color: root.scheme.onSurfaceVariant
        }
    }
}
