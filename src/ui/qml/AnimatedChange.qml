import QtQuick

// Shows or hides its content with a short size-and-fade animation (167 ms),
// anchored at the top-left corner. The content is made only while shown.
Item {
    id: change

    property bool shown: true
    property Component sourceComponent

    clip: true
    implicitWidth: shown && loader.item ? loader.item.implicitWidth : 0
    implicitHeight: shown && loader.item ? loader.item.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight
    opacity: shown ? 1 : 0

    Behavior on implicitWidth { NumberAnimation { duration: 167; easing.type: Easing.InOutQuad } }
    Behavior on implicitHeight { NumberAnimation { duration: 167; easing.type: Easing.InOutQuad } }
    Behavior on opacity { NumberAnimation { duration: 167 } }

    Loader {
        id: loader
        // Kept while fading out, dropped once hidden.
        active: change.shown || change.opacity > 0
        sourceComponent: change.sourceComponent
    }
}
