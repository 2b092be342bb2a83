import QtQuick
import Ferlo

// The keyboard's mark: a ring around the control that has the focus, so a user
// who moves with Tab sees where the keys go.
Rectangle {
    objectName: "focusRing"

    property bool shown: false
    property var scheme: Theme.scheme

    anchors.fill: parent
    anchors.margins: -3
    radius: 10
    z: 100
    color: "transparent"
    border.width: 2
    border.color: scheme.primary
    visible: shown
}
