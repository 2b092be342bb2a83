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

    // The bars step 30 times a second on their way to a new level rather than
    // at every frame: levels move at every poll, and animated at the display's
    // rate they would have the window drawn continuously while sound plays.
    // The steps keep to the shared grid, so both parts of the strip (and a
    // scrolling label) move in the same frames.
    property double now: 0
    property double lastMove: 0
    function moved(at) {
        now = at
        lastMove = at
        if (!barClock.running)
            barClock.wake()
    }
    Timer {
        id: barClock
        function wake() {
            interval = StepGrid.delayToStep(StepGrid.step / 2)
            restart()
        }
        onTriggered: {
            part.now = Date.now()
            if (part.now - part.lastMove <= 333)
                wake()
        }
    }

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
                    readonly property real target: part.model && index < part.fractions.length
                                                    ? part.model.barLength(part.fractions[index], barArea.width) : 4
                    // A change moves the bar from where it is to the new length in 333 ms.
                    property real from: 4
                    property real to: 4
                    property double startedAt: 0
                    Component.onCompleted: from = to = target
                    readonly property real progress: Math.min(1, Math.max(0, (part.now - startedAt) / 333))
                    onTargetChanged: {
                        from = width
                        to = target
                        startedAt = Date.now()
                        part.moved(startedAt)
                    }
                    height: 3
                    width: from + (to - from) * progress
                    // Square ends: a rounded rectangle's corners are painted
                    // again at every change of its length, 30 times a second
                    // per bar while sound plays.
                    color: part.clipping ? part.scheme.onErrorContainer : part.scheme.primary
                    Behavior on color { ColorAnimation { duration: 333 } }
                }
            }
        }
    }
}
