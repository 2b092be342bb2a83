import QtQuick
import QtQuick.Controls
import Ferlo

// The text field of a text-input dialog: one line, centred, on a filled and
// rounded background without border; it takes the keyboard focus when shown.
TextField {
    id: field
    objectName: "popupInputField"

    property var scheme: Theme.scheme

    horizontalAlignment: TextInput.AlignHCenter
    verticalAlignment: TextInput.AlignVCenter
    implicitHeight: 48
    leftPadding: 16
    rightPadding: 16
    color: scheme.onSurface
    selectionColor: scheme.primary
    selectedTextColor: scheme.onPrimary
    placeholderTextColor: scheme.onSurfaceVariant

    background: Rectangle {
        radius: 12
        color: field.scheme.surfaceContainerHighest
    }

    onVisibleChanged: if (visible) forceActiveFocus()
    Component.onCompleted: if (visible) forceActiveFocus()
}
