import QtQuick
import QtQuick.Controls
import Ferlo

// A floating notification in the inverse-surface colours, for 5 seconds. A
// message that comes while another is shown waits its turn: the one shown
// stays at least 2 seconds, so that none is gone before it can be read (a
// broken upload's words, then "Lost connection").
Popup {
    id: bar

    property string text
    property string icon
    // Messages waiting their turn, oldest first: {text, icon}.
    property var waiting: []
    property double shownAt: 0

    function display(entry) {
        text = entry.text
        icon = entry.icon
        shownAt = Date.now()
        open()
        hideTimer.restart()
    }

    function show(message, iconName) {
        const entry = {text: message, icon: iconName !== undefined ? iconName : ""}
        if (!bar.opened && !bar.visible) {
            display(entry)
        } else if (entry.text === bar.text) {
            hideTimer.restart()  // the same words again: shown longer
        } else if (!waiting.some(e => e.text === entry.text)) {
            waiting = waiting.concat([entry])
            if (!nextTimer.running) {
                nextTimer.interval = Math.max(0, 2000 - (Date.now() - shownAt))
                nextTimer.start()
            }
        }
    }

    function showNext() {
        if (waiting.length === 0)
            return false
        const entry = waiting[0]
        waiting = waiting.slice(1)
        display(entry)
        if (waiting.length > 0) {
            nextTimer.interval = 2000
            nextTimer.start()
        }
        return true
    }

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 24 : 0
    width: Math.min(560, (parent ? parent.width : 600) - 32)
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    padding: 14

    background: Rectangle {
        radius: 8
        color: Theme.scheme.inverseSurface
    }

    contentItem: Row {
        objectName: "notificationBar"  // the popup itself is not in the visual tree
        spacing: 10
        Icon {
            visible: bar.icon !== ""
            name: bar.icon
            size: 20
            color: Theme.scheme.inverseOnSurface
        }
        Label {
            objectName: "notificationText"
            width: bar.availableWidth - (bar.icon !== "" ? 30 : 0)
            text: bar.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.scheme.inverseOnSurface
        }
    }

    Timer {
        id: hideTimer
        interval: 5000
        onTriggered: if (!bar.showNext()) bar.close()
    }

    Timer {
        id: nextTimer
        onTriggered: bar.showNext()
    }
}
