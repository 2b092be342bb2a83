import QtQuick
import Ferlo

// What a control made for taps offers the keyboard: a place in the Tab order,
// the focus ring, Space and Enter to activate it and, where it steps through
// values, the arrow keys. It fills the control it sits in.
Item {
    id: stop
    objectName: "focusStop"

    property var scheme: Theme.scheme
    property real radius: 10
    // Left and Down step back, Right and Up forward.
    property bool steps: false

    signal activated()
    signal stepped(int direction)

    anchors.fill: parent
    activeFocusOnTab: enabled && visible

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Space:
        case Qt.Key_Return:
        case Qt.Key_Enter:
            stop.activated()
            event.accepted = true
            return
        case Qt.Key_Left:
        case Qt.Key_Down:
            if (!stop.steps)
                return
            stop.stepped(-1)
            event.accepted = true
            return
        case Qt.Key_Right:
        case Qt.Key_Up:
            if (!stop.steps)
                return
            stop.stepped(1)
            event.accepted = true
            return
        }
    }

    FocusRing {
        shown: stop.activeFocus
        scheme: stop.scheme
        radius: stop.radius
    }
}
