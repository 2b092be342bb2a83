import QtQuick
import QtQuick.Controls
import Ferlo

// A floating notification in the inverse-surface colours. Which message is
// shown, and for how long, the model's queue decides (5 s each; one that
// comes while another is shown waits its turn, the one shown staying 2 s).
Popup {
    id: bar

    readonly property string text: queue.text
    readonly property string icon: queue.icon

    function show(message, iconName) {
        queue.show(message, iconName !== undefined ? iconName : "")
    }

    NotificationBarModel {
        id: queue
        onShownChanged: shown ? bar.open() : bar.close()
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
}
