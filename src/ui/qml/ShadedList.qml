import QtQuick
import QtQuick.Controls
import Ferlo

// A horizontal strip that scrolls, fading out at an edge beyond which more
// entries lie, with an arrow there that scrolls to that end.
Item {
    id: strip

    property alias model: list.model
    property alias delegate: list.delegate
    property var scheme: Theme.scheme
    // The page behind the strip, into which the entries fade.
    property color fadeColor: scheme.surface

    // Polled twice a second rather than tracking the content's size.
    property bool moreOnTheLeft: false
    property bool moreOnTheRight: false

    function check() {
        moreOnTheLeft = list.contentX > list.originX + 0.5
        moreOnTheRight = list.contentX + list.width < list.originX + list.contentWidth - 0.5
    }

    implicitHeight: 60

    ListView {
        id: list
        objectName: "shadedListView"
        anchors.fill: parent
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onContentXChanged: strip.check()
    }

    // Near an edge that has more beyond it, the entries fade into the page:
    // hidden over the outer 24 pixels, coming in over the next 24.
    Repeater {
        model: [{left: true, more: strip.moreOnTheLeft}, {left: false, more: strip.moreOnTheRight}]
        Rectangle {
            id: fade
            required property var modelData
            readonly property color clear: Qt.rgba(strip.fadeColor.r, strip.fadeColor.g, strip.fadeColor.b, 0)
            visible: modelData.more
            width: Math.min(48, strip.width * 0.33)
            height: strip.height
            x: modelData.left ? 0 : strip.width - width
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: fade.modelData.left ? strip.fadeColor : fade.clear }
                GradientStop { position: 0.5; color: strip.fadeColor }
                GradientStop { position: 1; color: fade.modelData.left ? fade.clear : strip.fadeColor }
            }
        }
    }

    NumberAnimation {
        id: scroller
        target: list
        property: "contentX"
        duration: 333
        easing.type: Easing.InQuad
    }

    IconButton {
        objectName: "stripLeft"
        visible: strip.moreOnTheLeft
        width: 24
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        iconName: "chevron_left"
        iconColor: Qt.rgba(strip.scheme.onSurface.r, strip.scheme.onSurface.g, strip.scheme.onSurface.b, 0.38)
        onClicked: {
            scroller.to = list.originX
            scroller.restart()
        }
    }

    IconButton {
        objectName: "stripRight"
        visible: strip.moreOnTheRight
        width: 24
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconName: "chevron_right"
        iconColor: Qt.rgba(strip.scheme.onSurface.r, strip.scheme.onSurface.g, strip.scheme.onSurface.b, 0.38)
        onClicked: {
            scroller.to = list.originX + list.contentWidth - list.width
            scroller.restart()
        }
    }

    Timer {
        interval: 500
        repeat: true
        running: strip.visible
        onTriggered: strip.check()
    }
    Component.onCompleted: check()
}
