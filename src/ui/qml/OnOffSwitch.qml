import QtQuick
import QtQuick.Controls
import Ferlo

// The power button of a folder's on/off node: filled while on. Given either
// the node's `path` or the `folderPath` whose on/off child it is; nothing
// when that names no enumeration. `switched()` follows every press that wrote.
Item {
    id: root
    objectName: "onOffSwitch"

    property string physicalId
    property string path
    property string folderPath
    property var scheme: Theme.scheme

    signal switched()

    readonly property string nodePath: path !== "" ? path : folderNode.nodePath
    readonly property bool on: model.active

    implicitWidth: model.exists ? entry.implicitWidth : 0
    implicitHeight: model.exists ? entry.implicitHeight : 0

    OnOffBinding {
        id: folderNode
        physicalId: root.path === "" ? root.physicalId : ""
        folderPath: root.path === "" ? root.folderPath : ""
    }

    OnOffSwitchModel {
        id: model
        physicalId: root.physicalId
        path: root.nodePath
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.nodePath
    }

    AnimatedNodeEntry {
        id: entry
        width: root.width
        visible: model.exists
        physicalId: root.physicalId
        path: root.nodePath
        scheme: theme.scheme
        content: Component {
            SquaredPushButton {
                objectName: "onOffButton"
                scheme: theme.scheme
                icon: "power_settings_new"
                Accessible.name: Screens.texts.power
                backgroundColour: model.active ? theme.scheme.primary : theme.scheme.surfaceContainerLowest
                iconColour: model.active ? theme.scheme.onPrimary
                                         : Qt.rgba(theme.scheme.onSurface.r, theme.scheme.onSurface.g,
                                                   theme.scheme.onSurface.b, 0.38)
                borderColour: model.active ? theme.scheme.primary : theme.scheme.outlineVariant
                onPress: if (model.toggle()) root.switched()
            }
        }
    }
}
