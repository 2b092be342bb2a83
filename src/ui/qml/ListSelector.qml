import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The face of a list selector: the selected entry on one line, scrolling when
// too long; a tap opens a pop-up with one row per named entry (the selected
// one marked) and reports the chosen name. The previous/next buttons are the
// controls' own; the keyboard's arrows on the face ask for them through
// `stepped(direction)`, Space or Enter opens the list, where the arrows move a
// mark and Space or Enter chooses.
Rectangle {
    id: selector
    objectName: "listSelectorFace"

    // [{label, name, selected}]
    property var rows: []
    // From just before the list shows until it has closed: bind `rows` behind
    // it (`rows: wanted ? control.rows : []`), as the rows are made again at
    // every change of the control and only an open list shows them.
    property bool wanted: false
    property string text
    property bool selectable: true
    property var scheme: Theme.scheme
    // Drawn without frame (inside a card that is already the face).
    property bool framed: true
    property real textSize: 15

    signal entryChosen(string name)
    signal stepped(int direction)

    function choose(name) {
        popup.close()
        selector.entryChosen(name)
    }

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

    FocusStop {
        id: faceStop
        enabled: selector.selectable
        scheme: selector.scheme
        steps: true
        onActivated: {
            popup.returnFocus = true
            popup.open()
        }
        onStepped: direction => selector.stepped(direction)
    }

    Popup {
        id: popup
        objectName: "listSelectorPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(360, (parent ? parent.width : 360) - 48)
        height: Math.min(list.contentHeight + 16, (parent ? parent.height : 480) * 0.8)
        modal: true
        focus: true
        padding: 8
        // Opened from the keyboard: the focus comes back to the face.
        property bool returnFocus: false
        onAboutToShow: selector.wanted = true
        // The selected row marked and in view at once.
        onOpened: {
            list.currentIndex = selector.rows.findIndex(row => row.selected)
            if (list.currentIndex >= 0)
                list.positionViewAtIndex(list.currentIndex, ListView.Center)
            list.forceActiveFocus()
        }
        onClosed: {
            selector.wanted = false
            if (returnFocus)
                faceStop.forceActiveFocus()
            returnFocus = false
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
            focus: true
            highlightMoveDuration: 0
            highlight: Rectangle {
                objectName: "keyboardMark"
                visible: list.activeFocus
                radius: 8
                color: "transparent"
                border.width: 2
                border.color: selector.scheme.primary
            }

            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                    return
                if (list.currentIndex >= 0)
                    selector.choose(selector.rows[list.currentIndex].name)
                event.accepted = true
            }

            delegate: MenuListItemElement {
                required property var modelData
                required property int index
                objectName: "listSelectorRow_" + index
                width: ListView.view.width
                label: modelData.label
                selected: modelData.selected
                scheme: selector.scheme

                TapHandler {
                    onTapped: selector.choose(modelData.name)
                }
            }
        }
    }
}
