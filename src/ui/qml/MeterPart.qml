import QtQuick
import QtQuick.Controls
import Ferlo

// One half of the meters strip: its label and its bars.
Rectangle {
    id: part

    property string label
    // {count, markMinus12, markMinus3, clipping}
    property var group: ({})
    property list<real> fractions
    property var model
    property var scheme: Theme.scheme
    property bool ruleBefore: false

    readonly property bool clipping: group.clipping === true
    readonly property int count: group.count !== undefined ? group.count : 0

    implicitHeight: Math.max(20, count * 6 + 9)
    color: clipping ? scheme.errorContainer : "transparent"
    Behavior on color { ColorAnimation { duration: 333 } }

    Rectangle {
        visible: part.ruleBefore
        width: 1
        height: parent.height
        color: part.scheme.outlineVariant
    }

    Rectangle {
        id: labelBox
        x: part.ruleBefore ? 1 : 0
        width: 36
        height: parent.height
        color: part.scheme.surfaceContainer

        Label {
            anchors.centerIn: parent
            text: part.label
            font.pixelSize: 10
            font.weight: Font.Medium
            color: part.scheme.onSurfaceVariant
        }

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: part.scheme.outlineVariant
        }
    }

    Item {
        id: barArea
        anchors.left: labelBox.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 3
        anchors.leftMargin: 6
        anchors.rightMargin: 8

        Repeater {
            model: [part.group.markMinus12, part.group.markMinus3]
            Rectangle {
                required property var modelData
                x: barArea.width * (modelData !== undefined ? modelData : 0)
                y: 0
                width: 1
                height: 3
                color: part.scheme.outlineVariant
            }
        }

        Column {
            y: 6
            width: parent.width
            spacing: 3

            // By count, so a bar lives on while its level changes and can animate.
            Repeater {
                model: part.count
                Rectangle {
                    required property int index
                    objectName: "meterBar"
                    height: 3
                    width: part.model && index < part.fractions.length
                           ? part.model.barLength(part.fractions[index], barArea.width) : 4
                    radius: 1.5
                    color: part.clipping ? part.scheme.onErrorContainer : part.scheme.primary
                    Behavior on width { NumberAnimation { duration: 333 } }
                    Behavior on color { ColorAnimation { duration: 333 } }
                }
            }
        }
    }
}
