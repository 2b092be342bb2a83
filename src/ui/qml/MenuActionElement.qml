import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A popup menu's entry: label (scaled down to fit) and icon.
Item {
    id: element

    property string label
    property string icon
    property var scheme: Theme.scheme
    property color colour: scheme.onSurface
    property color backgroundColour: "transparent"
    property bool active: true

    readonly property color shownColour: active ? colour : Qt.rgba(scheme.onSurface.r, scheme.onSurface.g,
                                                                   scheme.onSurface.b, 0.38)

    implicitHeight: 48
    implicitWidth: labelText.implicitWidth + 12 + 24 + 16

    Rectangle {
        anchors.fill: parent
        color: element.backgroundColour
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 12

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                id: labelText
                anchors.verticalCenter: parent.verticalCenter
                text: element.label
                textFormat: Text.PlainText
                color: element.shownColour
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                transformOrigin: Item.Left
            }
        }

        Icon {
            name: element.icon
            size: 22
            color: element.shownColour
        }
    }
}
