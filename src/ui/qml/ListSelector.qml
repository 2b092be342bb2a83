import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The face of a list selector: the selected entry on one line, scrolling when
// too long; a tap opens a pop-up with one row per named entry (the selected
// one marked) and reports the chosen name. The previous/next buttons are the
// controls' own.
Rectangle {
    id: selector
    objectName: "listSelectorFace"

    // [{label, name, selected}]
    property var rows: []
    property string text
    property bool selectable: true
    property var scheme: Theme.scheme
    // Drawn without frame (inside a card that is already the face).
    property bool framed: true
    property real textSize: 15

    signal entryChosen(string name)

    implicitWidth: 116
    implicitHeight: 36
    radius: 10
    color: framed ? scheme.surfaceContainerLowest : "transparent"
    border.width: framed ? 1 : 0
    border.color: scheme.outlineVariant

    ConditionalMarquee {
        anchors.fill: parent
        anchors.leftMargin: selector.framed ? 8 : 0
        anchors.rightMargin: selector.framed ? 8 : 0

        Label {
            objectName: "listSelectorText"
            text: selector.text
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: selector.textSize
            color: selector.selectable
                   ? selector.scheme.primary
                   : Qt.rgba(selector.scheme.onSurface.r, selector.scheme.onSurface.g, selector.scheme.onSurface.b, 0.38)
        }
    }

    TapHandler {
        enabled: selector.selectable
        onTapped: popup.open()
    }

    Popup {
        id: popup
        objectName: "listSelectorPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(360, (parent ? parent.width : 360) - 48)
        height: Math.min(list.contentHeight + 16, (parent ? parent.height : 480) * 0.8)
        modal: true
        padding: 8
        // The selected row in view at once.
        onOpened: {
            for (let i = 0; i < selector.rows.length; ++i) {
                if (selector.rows[i].selected) {
                    list.positionViewAtIndex(i, ListView.Center)
                    break
                }
            }
        }

        background: Rectangle {
            radius: 16
            color: selector.scheme.surfaceContainerHigh
        }

        ListView {
            id: list
            objectName: "listSelectorList"
            anchors.fill: parent
            clip: true
            model: selector.rows
            boundsBehavior: Flickable.StopAtBounds

            delegate: MenuListItemElement {
                required property var modelData
                required property int index
                objectName: "listSelectorRow_" + index
                width: ListView.view.width
                label: modelData.label
                selected: modelData.selected
                scheme: selector.scheme

                TapHandler {
                    onTapped: {
                        popup.close()
                        selector.entryChosen(modelData.name)
                    }
                }
            }
        }
    }
}
