import QtQuick
import QtQuick.Controls
import Ferlo

// A power switch for the on/off enumeration among a folder's children;
// nothing when the folder has none.
Switch {
    id: control
    objectName: "onOffSwitch"

    property string physicalId
    property string folderPath
    property var scheme: Theme.scheme

    OnOffBinding {
        id: binding
        physicalId: control.physicalId
        folderPath: control.folderPath
    }

    visible: binding.exists
    checked: binding.on
    Accessible.name: Screens.texts.power
    onToggled: {
        binding.setOn(checked)
        checked = Qt.binding(() => binding.on)  // the device (or the pending choice) decides
    }

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.leftPadding
        y: parent.height / 2 - height / 2
        radius: 16
        color: control.checked ? control.scheme.primary : control.scheme.surfaceContainerHighest
        border.color: control.checked ? control.scheme.primary : control.scheme.outline
        border.width: 2
        Behavior on color { ColorAnimation { duration: 167 } }

        Rectangle {
            x: control.checked ? parent.width - width - 6 : 8
            anchors.verticalCenter: parent.verticalCenter
            width: control.checked ? 22 : 16
            height: width
            radius: width / 2
            color: control.checked ? control.scheme.onPrimary : control.scheme.outline
            Behavior on x { NumberAnimation { duration: 167 } }
        }
    }
}
