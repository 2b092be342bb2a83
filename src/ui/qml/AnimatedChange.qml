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

    // What is shown from the start is there at once; later changes animate. A
    // view of ninety sections would otherwise open with ninety animations,
    // its layout moving for their length.
    property bool settled: false
    Component.onCompleted: Qt.callLater(() => { if (change) change.settled = true })

    Behavior on implicitWidth { enabled: change.settled; NumberAnimation { duration: 167; easing.type: Easing.InOutQuad } }
    Behavior on implicitHeight { enabled: change.settled; NumberAnimation { duration: 167; easing.type: Easing.InOutQuad } }
    Behavior on opacity { enabled: change.settled; NumberAnimation { duration: 167 } }

    Loader {
        id: loader
        // Kept while fading out, dropped once hidden.
        active: change.shown || change.opacity > 0
        sourceComponent: change.sourceComponent
    }
}
