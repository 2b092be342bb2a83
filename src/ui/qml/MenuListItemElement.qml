import QtQuick
import QtQuick.Controls
import Ferlo

// A row of a selection list: the label on one line, scrolling when it does
// not fit; the selected row in the primary colour on a filled background.
Rectangle {
    id: element

    property string label
    property bool selected: false
    property var scheme: Theme.scheme

    implicitHeight: 48
    implicitWidth: labelText.implicitWidth + 32
    radius: 12
    color: selected ? scheme.surfaceContainerHigh : "transparent"

    ConditionalMarquee {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter

        Label {
            id: labelText
            text: element.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: element.selected ? element.scheme.primary : element.scheme.onSurfaceVariant
        }
    }
}
