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

    // The strip moves in whole pixels, and the timer wakes only when the next
    // pixel is due (or a pause ends): a long name in view would otherwise have
    // the window woken sixty times a second for as long as it is shown, most
    // of those times to move it by a fraction of a pixel or not at all.
    readonly property bool scrolling: started && visible && overflow > 0
    property double cycleStart: 0
    onScrollingChanged: {
        offset = 0
        cycleStart = Date.now()
        if (scrolling)
            stepper.wakeAfter(400)
        else
            stepper.stop()
    }
    onOverflowChanged: if (scrolling) stepper.wakeAfter(16)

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

    // When, `t` ms into a cycle, the rounded offset changes next (or the
    // cycle's next part begins).
    function nextChangeAfter(t) {
        if (t < 400)
            return 400
        if (t < 2400)
            return Math.min(2400, 400 + (Math.round(offsetAt(t)) + 0.5) * 2000 / overflow)
        if (t < 2800)
            return 2800
        return Math.min(3200, 2800 + (1 - (Math.round(offsetAt(t)) - 0.5) / overflow) * 400)
    }

    Timer {
        id: stepper

        // On the shared grid, so that its steps share frames with the meters'.
        function wakeAfter(ms) {
            interval = StepGrid.delayToStep(Math.max(16, ms))
            restart()
        }

        onTriggered: {
            if (!marquee.scrolling)
                return
            const t = (Date.now() - marquee.cycleStart) % 3200
            marquee.offset = Math.round(marquee.offsetAt(t))
            wakeAfter(marquee.nextChangeAfter(t) - t)
        }
    }
}
