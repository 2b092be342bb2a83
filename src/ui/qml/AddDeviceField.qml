import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// Reaches a network device that does not announce itself: its address is
// remembered and probed like the discovered ones.
RowLayout {
    id: field
    objectName: "addDeviceField"

    property var scheme: Theme.scheme
    readonly property var appWindow: ApplicationWindow.window

    spacing: 4

    function add() {
        if (address.text.trim() === "")
            return
        Registers.addDeviceByAddress(address.text)
    }

    Connections {
        target: Registers
        function onAddDeviceFinished(ok, message) {
            if (ok)
                address.clear()
            field.appWindow.showNotification(ok ? Screens.texts.deviceAddressAdded : message, ok ? "wifi" : "error")
        }
    }

    TextField {
        id: address
        objectName: "addDeviceAddress"
        Layout.fillWidth: true
        placeholderText: Screens.texts.addDeviceByAddressHint
        Accessible.name: Screens.texts.addDeviceByAddress
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
        maximumLength: 262  // a host name of 253 characters and a port
        color: field.scheme.onSurface
        onAccepted: field.add()
        background: Rectangle {
            radius: 10
            color: field.scheme.surfaceContainerHighest
            border.width: address.activeFocus ? 2 : 0
            border.color: field.scheme.primary
        }
    }

    IconButton {
        objectName: "addDeviceButton"
        Accessible.name: Screens.texts.addDeviceByAddressButton
        enabled: address.text.trim() !== ""
        scheme: field.scheme
        iconName: "add_link"
        iconColor: field.scheme.primary
        onClicked: field.add()
    }
}
