import QtQuick

// Shows its child in a strip the user cannot scroll; a child wider than the
// strip scrolls to its end and back, over and over, while the strip is shown:
// 400 ms still, 2 s to the end, 400 ms still, 400 ms back.
Item {
    id: marquee

    default property alias content: strip.data
    readonly property Item child: strip.children.length > 0 ? strip.children[0] : null
    readonly property real overflow: Math.max(0, strip.width - width)
    property real offset: 0
    // Set after the first frame, once the sizes are known.
    property bool started: false

    implicitWidth: strip.implicitWidth
    implicitHeight: strip.implicitHeight
    clip: true

    Row {
        id: strip
        x: -marquee.offset
        anchors.verticalCenter: parent.verticalCenter
    }

    Timer {
        interval: 0
        running: true
        onTriggered: marquee.started = true
    }

    SequentialAnimation {
        running: marquee.started && marquee.visible && marquee.overflow > 0
        loops: Animation.Infinite
        onRunningChanged: if (!running) marquee.offset = 0

        PauseAnimation { duration: 400 }
        NumberAnimation {
            target: marquee
            property: "offset"
            from: 0
            to: marquee.overflow
            duration: 2000
            easing.type: Easing.Linear
        }
        PauseAnimation { duration: 400 }
        NumberAnimation {
            target: marquee
            property: "offset"
            to: 0
            duration: 400
            easing.type: Easing.Linear
        }
    }
}
