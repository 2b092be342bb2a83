import QtQuick

// Reveals its child from the top: the height shown and the opacity follow one
// factor, 0 (closed) to 1 (open), moving linearly in 333 ms. It starts where
// the flag is, without animating.
Item {
    id: reveal

    default property alias content: holder.data
    readonly property Item child: holder.children.length > 0 ? holder.children[0] : null
    property bool open: true
    // 0 hidden .. 1 full height.
    property real factor: open ? 1 : 0

    Behavior on factor { NumberAnimation { duration: 333; easing.type: Easing.Linear } }

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: (child ? child.implicitHeight : 0) * factor
    opacity: factor
    visible: factor > 0
    clip: true

    Item {
        id: holder
        width: parent.width
        height: reveal.child ? reveal.child.implicitHeight : 0
    }
}
