import QtQuick
import QtQuick.Controls
import Ferlo

// A secondary screen over the main page: its content in a framed card; a tap
// beside the card goes one step back; the screen closes with every other one
// once its device is lost or leaves the secure state.
Item {
    id: screen
    objectName: "secondaryScreen"

    property string physicalId
    property Component content
    property bool custom: false
    // The window's page stack, read where the attached property resolves.
    readonly property var appWindow: ApplicationWindow.window

    anchors.fill: parent
    opacity: 0
    Component.onCompleted: opacity = 1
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
            sourceComponent: screen.content
        }
    }
}
