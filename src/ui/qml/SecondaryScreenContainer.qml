import QtQuick
import QtQuick.Controls
import Ferlo

// A secondary screen over the main page: its content in a framed card; a tap
// beside the card goes one step back; the screen closes with every other one
// once its device is lost or leaves the secure state. The keyboard stays in
// it: Tab and Shift+Tab go round its own controls, never to the page behind
// (whose rows may be another device's).
FocusScope {
    id: screen
    objectName: "secondaryScreen"

    property string physicalId
    property Component content
    property bool custom: false
    // The window's page stack, read where the attached property resolves.
    readonly property var appWindow: ApplicationWindow.window

    anchors.fill: parent
    opacity: 0
    focus: true
    Component.onCompleted: {
        opacity = 1
        screen.forceActiveFocus()
    }

    function inside(item) {
        for (let at = item; at; at = at.parent) {
            if (at === card)
                return true
        }
        return false
    }

    // The next control of the window's Tab order that lies in this screen's card.
    function moveFocus(forward) {
        const start = Window.activeFocusItem
        let next = start ? start.nextItemInFocusChain(forward) : loader.item
        for (let steps = 0; next && next !== start && !inside(next) && steps < 10000; ++steps)
            next = next.nextItemInFocusChain(forward)
        if (next && inside(next))
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    Keys.onTabPressed: event => {
        moveFocus(true)
        event.accepted = true
    }
    Keys.onBacktabPressed: event => {
        moveFocus(false)
        event.accepted = true
    }
    Behavior on opacity { NumberAnimation { duration: 333 } }

    SecondaryScreenDeviceHandler {
        physicalId: screen.physicalId
        onCloseAllRequested: screen.appWindow.closeEverything()
    }

    DeviceTheme {
        id: deviceTheme
        physicalId: screen.physicalId
    }

    Rectangle {
        anchors.fill: parent
        color: deviceTheme.scheme.scrim
        opacity: 0.4
    }

    MouseArea {
        objectName: "secondaryScreenBackdrop"
        anchors.fill: parent
        onClicked: screen.appWindow.goBack()
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "secondaryScreenCard"
        anchors.centerIn: parent
        width: screen.custom ? loader.implicitWidth : Math.min(600, screen.width - 32)
        height: Math.min(loader.implicitHeight > 0 ? loader.implicitHeight : screen.height - 64, screen.height - 64)
        radius: 12
        clip: true
        color: deviceTheme.scheme.surface
        border.width: screen.custom ? 0 : 1
        border.color: deviceTheme.scheme.outline

        // Taps on the card never reach the backdrop.
        MouseArea {
            anchors.fill: parent
        }

        Loader {
            id: loader
            anchors.fill: parent
            focus: true
            sourceComponent: screen.content
        }
    }
}
