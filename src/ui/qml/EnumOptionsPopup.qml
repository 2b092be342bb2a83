import QtQuick
import QtQuick.Controls
import Ferlo

// The list of an enumeration's options, the shown one marked; a tap on a row
// reports it through `picked(option)` and closes the list.
Popup {
    id: popup
    objectName: "enumOptionsPopup"

    property var options: []
    property string selected
    property var scheme: Theme.scheme

    signal picked(string option)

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
        model: popup.options
        boundsBehavior: Flickable.StopAtBounds
        // The shown option in view when the list opens.
        currentIndex: popup.options.indexOf(popup.selected)
        highlightFollowsCurrentItem: false

        delegate: MenuListItemElement {
            required property string modelData
            required property int index
            objectName: "enumOption_" + index
            width: ListView.view.width
            label: modelData
            selected: modelData === popup.selected
            scheme: popup.scheme

            TapHandler {
                onTapped: {
                    popup.close()
                    popup.picked(parent.label)
                }
            }
        }
    }

    onOpened: if (list.currentIndex >= 0) list.positionViewAtIndex(list.currentIndex, ListView.Contain)
}
