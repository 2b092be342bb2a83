import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A heading of the information panel: its text, scaled down to fit, and at
// the right a symbol that may carry a status dot.
RowLayout {
    id: title

    property string text
    property string icon
    // "none", "success", "warning" or "error".
    property string dot: "none"
    property var scheme: Theme.scheme

    spacing: 8

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 32

        Label {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: title.text
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.Medium
            color: title.scheme.onSurface
            scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
            transformOrigin: Item.Left
        }
    }

    Item {
        implicitWidth: 28
        implicitHeight: 28

        Icon {
            anchors.centerIn: parent
            name: title.icon
            size: 22
            color: title.scheme.onSurfaceVariant
        }

        Rectangle {
            objectName: "statusDot"
            visible: title.dot !== "none"
            width: 9
            height: 9
            radius: 4.5
            anchors.right: parent.right
            anchors.top: parent.top
            color: title.dot === "success" ? Theme.success
                 : title.dot === "warning" ? Theme.warning : title.scheme.error
            border.width: 1
            border.color: title.scheme.surface
        }
    }
}
