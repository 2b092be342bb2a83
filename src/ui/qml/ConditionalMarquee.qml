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

    // The strip moves in whole pixels on a timer rather than on every frame:
    // a long name in view would otherwise have the window drawn sixty times a
    // second for as long as it is shown, and most of those frames would move
    // it by a fraction of a pixel.
    readonly property bool scrolling: started && visible && overflow > 0
    property double cycleStart: 0
    onScrollingChanged: {
        offset = 0
        cycleStart = Date.now()
    }

    // Where the strip is `t` ms into a cycle of 3.2 s.
    function offsetAt(t) {
        if (t < 400)
            return 0
        if (t < 2400)
            return overflow * (t - 400) / 2000
        if (t < 2800)
            return overflow
        return overflow * (1 - (t - 2800) / 400)
    }

    Timer {
        // One pixel per step on the way back, the fastest part.
        interval: Math.max(16, Math.min(100, 400 / Math.max(1, marquee.overflow)))
        repeat: true
        running: marquee.scrolling
        onTriggered: marquee.offset = Math.round(marquee.offsetAt((Date.now() - marquee.cycleStart) % 3200))
    }
}
