import QtQuick
import QtQuick.Controls
import Ferlo

// The card of a parameter the user cannot change: title and value on one
// line over a faint fill showing where the value sits in its range.
Rectangle {
    id: card

    property string title
    property string valueText
    // The fill before clamping; negative for none.
    property real position: -1
    property var scheme: Theme.scheme

    visible: title !== ""
    implicitWidth: visible ? 288 : 0
    implicitHeight: visible ? 40 : 0
    radius: 12
    color: scheme.surfaceContainerLow
    border.width: 1
    border.color: scheme.outlineVariant

    Rectangle {
        objectName: "readOnlyFill"
        visible: card.position >= 0
        x: 4
        y: 4
        height: parent.height - 8
        radius: 8
        // Never empty: 2 % stays even for the bottom of the range.
        width: (parent.width - 8) * (Math.min(Math.max(card.position, 0), 1) * 0.98 + 0.02)
        color: card.scheme.primary
        opacity: 0.08
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12

        Item {
            width: parent.width / 2
            height: parent.height
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: card.title + (card.valueText !== "" ? Screens.texts.titleSeparator : "")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: card.scheme.onSurfaceVariant
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                transformOrigin: Item.Left
            }
        }

        Item {
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            Label {
                objectName: "readOnlyValue"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.valueText !== "" ? card.valueText : Screens.texts.noValue
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: card.scheme.primary
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                transformOrigin: Item.Right
            }
        }
    }
}
