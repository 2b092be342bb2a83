import QtQuick
import QtQuick.Controls
import Ferlo

// The list of an enumeration's options, the shown one marked; a tap on a row
// reports it through `picked(option)` and closes the list. From the keyboard
// the arrows move a mark and Space or Enter picks the marked row; Escape
// closes. Focus goes back to `returnFocus` when one is given. Bind `options`
// behind `wanted` (`options: popup.wanted ? model.options : []`): the list is
// made again whenever the control's model changes, and only an open popup
// shows it.
Popup {
    id: popup
    objectName: "enumOptionsPopup"

    property var options: []
    property string selected
    property var scheme: Theme.scheme
    property Item returnFocus: null
    // From just before the popup shows until it has closed.
    property bool wanted: false
    onAboutToShow: wanted = true

    signal picked(string option)

    function pick(option) {
        close()
        picked(option)
    }

    modal: true
    focus: true
    padding: 8
    width: 240
    height: Math.min(list.contentHeight + 16, 400)

    background: Rectangle {
        radius: 16
        color: popup.scheme.surfaceContainer
        border.width: 1
        border.color: popup.scheme.outlineVariant
    }

    contentItem: ListView {
        id: list
        clip: true
        focus: true
        model: popup.options
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        highlight: Rectangle {
            objectName: "keyboardMark"
            visible: list.activeFocus
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: popup.scheme.primary
        }

        Keys.onPressed: event => {
            if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                return
            if (list.currentIndex >= 0)
                popup.pick(popup.options[list.currentIndex])
            event.accepted = true
        }

        delegate: MenuListItemElement {
            required property string modelData
            required property int index
            objectName: "enumOption_" + index
            width: ListView.view.width
            label: modelData
            selected: modelData === popup.selected
            scheme: popup.scheme

            TapHandler {
                onTapped: popup.pick(parent.label)
            }
        }
    }

    // The shown option marked and in view when the list opens.
    onOpened: {
        list.currentIndex = popup.options.indexOf(popup.selected)
        if (list.currentIndex >= 0)
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        list.forceActiveFocus()
    }
    onClosed: {
        wanted = false
        if (returnFocus)
            returnFocus.forceActiveFocus()
        returnFocus = null
    }
}
