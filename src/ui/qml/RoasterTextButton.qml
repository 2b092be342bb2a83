import QtQuick
import Ferlo

// A flat text button of the roaster's control card; Tab reaches it, Space and
// Enter press it.
Rectangle {
    id: button

    property string text
    property var scheme: Theme.scheme

    signal press()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 40
    radius: 10
    color: button.enabled ? scheme.secondaryContainer : scheme.surfaceContainerHigh
    opacity: button.enabled ? 1 : 0.5

    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: button.enabled ? button.scheme.onSecondaryContainer : button.scheme.onSurfaceVariant
    }

    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.press()
    }

    FocusStop {
        scheme: button.scheme
        onActivated: button.press()
    }
}
