import QtQuick
import QtQuick.Controls
import Ferlo

// A compact enumeration selector without card, title or menu: previous and
// next arrows around a small box with the shown option, which lists every
// option when tapped.
Item {
    id: root
    objectName: "enumRestrictedDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    implicitWidth: model.exists ? entry.implicitWidth : 0
    implicitHeight: model.exists ? entry.implicitHeight : 0

    EnumControlModel {
        id: model
        physicalId: root.physicalId
        path: root.path
        compact: true
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }

    AnimatedNodeEntry {
        id: entry
        width: root.width
        visible: model.exists
        physicalId: root.physicalId
        path: root.path
        scheme: theme.scheme
        content: selector
    }

    Component {
        id: selector
        Row {
            spacing: 2

            IconButton {
                objectName: "enumPrevious"
                anchors.verticalCenter: parent.verticalCenter
                scheme: theme.scheme
                iconName: "chevron_left"
                Accessible.name: Screens.texts.previousOption
                focusPolicy: Qt.NoFocus  // the value's arrow keys do it
                onClicked: model.previous()
            }

            Rectangle {
                id: box
                objectName: "enumValueFace"
                width: 48
                height: 40
                radius: 10
                color: theme.scheme.surfaceContainerHigh

                ConditionalMarquee {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 8, implicitWidth)

                    Label {
                        objectName: "enumValue"
                        text: model.value
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: theme.scheme.primary
                    }
                }

                TapHandler {
                    onTapped: optionsPopup.open()
                }

                FocusStop {
                    id: faceStop
                    scheme: theme.scheme
                    steps: true
                    onActivated: {
                        optionsPopup.returnFocus = faceStop
                        optionsPopup.open()
                    }
                    onStepped: direction => direction < 0 ? model.previous() : model.next()
                }

                EnumOptionsPopup {
                    id: optionsPopup
                    y: box.height
                    scheme: theme.scheme
                    options: wanted ? model.options : []
                    selected: model.value
                    onPicked: option => model.select(option)
                }
            }

            IconButton {
                objectName: "enumNext"
                anchors.verticalCenter: parent.verticalCenter
                scheme: theme.scheme
                iconName: "chevron_right"
                Accessible.name: Screens.texts.nextOption
                focusPolicy: Qt.NoFocus
                onClicked: model.next()
            }
        }
    }
}
