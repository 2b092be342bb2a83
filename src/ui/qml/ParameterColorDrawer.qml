import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A colour setting: a hue slider over a rainbow, a saturation gauge and a menu
// with the saturation steps. The card takes tones of the colour it edits.
Item {
    id: root

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    // A value that is no colour leaves the card in the device's own colours.
    readonly property var cardScheme: control.hasColour ? seeded.scheme : theme.scheme
    readonly property color nodeColour: control.hasColour ? control.colour : cardScheme.primary

    implicitWidth: control.present ? entryLoader.implicitWidth : 0
    implicitHeight: control.present ? entryLoader.implicitHeight : 0

    ColorControlModel {
        id: control
        physicalId: root.physicalId
        path: root.path
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }

    SeededTheme {
        id: seeded
        seed: control.colour
    }

    Loader {
        id: entryLoader
        width: root.width
        active: control.present
        sourceComponent: AnimatedNodeEntry {
            physicalId: root.physicalId
            path: root.path
            scheme: root.cardScheme
            content: Component {
                ParameterContainerSlim {
                    objectName: "colorCard"
                    scheme: root.cardScheme
                    title: control.description
                    linked: control.linked
                    separator: true
                    trailing: saturationGauge
                    body: hueSlider
                    menu: Component {
                        ParameterMenuButton {
                            scheme: root.cardScheme
                            entries: menuWanted ? control.menuEntries : []
                            onChosen: key => control.choose(key)
                        }
                    }

                    Component {
                        id: saturationGauge
                        Column {
                            spacing: 2

                            Label {
                                text: Screens.texts.saturation
                                font.pixelSize: 9
                                color: root.cardScheme.outline
                            }
                            Item {
                                width: 60
                                height: 10

                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 60
                                    height: 6
                                    radius: 3
                                    gradient: Gradient {
                                        orientation: Gradient.Horizontal
                                        GradientStop { position: 0.0; color: Qt.hsva(control.hue, 0.0, 1, 0.67) }
                                        GradientStop { position: 0.167; color: Qt.hsva(control.hue, 0.167, 1, 0.67) }
                                        GradientStop { position: 0.333; color: Qt.hsva(control.hue, 0.333, 1, 0.67) }
                                        GradientStop { position: 0.5; color: Qt.hsva(control.hue, 0.5, 1, 0.67) }
                                        GradientStop { position: 0.667; color: Qt.hsva(control.hue, 0.667, 1, 0.67) }
                                        GradientStop { position: 0.833; color: Qt.hsva(control.hue, 0.833, 1, 0.67) }
                                        GradientStop { position: 1.0; color: Qt.hsva(control.hue, 1.0, 1, 0.67) }
                                    }
                                }
                                Rectangle {
                                    objectName: "saturationMarker"
                                    x: Math.min(Math.max(control.saturation, 0), 1) * (parent.width - width)
                                    width: 2
                                    height: 10
                                    color: root.cardScheme.onSurface
                                }
                            }
                        }
                    }

                    Component {
                        id: hueSlider
                        Slider {
                            id: slider
                            objectName: "colorHueSlider"
                            from: 0
                            to: 1
                            // Follows the node, except under the finger.
                            Binding on value {
                                value: control.hue
                                when: !slider.pressed
                                restoreMode: Binding.RestoreNone
                            }
                            onMoved: control.moveHue(value)
                            stepSize: 0.01  // an arrow key's step; drags do not snap

                            background: Item {
                                implicitHeight: 40
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.leftMargin: 22
                                    anchors.rightMargin: 22
                                    anchors.topMargin: 16
                                    anchors.bottomMargin: 16
                                    radius: height / 2
                                    gradient: Gradient {
                                        orientation: Gradient.Horizontal
                                        GradientStop { position: 0.0; color: Qt.hsva(0, 1, 1, 0.67) }
                                        GradientStop { position: 0.167; color: Qt.hsva(60 / 360, 1, 1, 0.67) }
                                        GradientStop { position: 0.3333; color: Qt.hsva(120 / 360, 1, 1, 0.67) }
                                        GradientStop { position: 0.5; color: Qt.hsva(180 / 360, 1, 1, 0.67) }
                                        GradientStop { position: 0.667; color: Qt.hsva(240 / 360, 1, 1, 0.67) }
                                        GradientStop { position: 0.833; color: Qt.hsva(300 / 360, 1, 1, 0.67) }
                                        GradientStop { position: 1.0; color: Qt.hsva(1, 1, 1, 0.67) }
                                    }
                                }
                            }
                            handle: Rectangle {
                                objectName: "colorHueThumb"
                                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                                y: slider.topPadding + (slider.availableHeight - height) / 2
                                width: 20
                                height: 20
                                radius: 10
                                color: root.nodeColour
                                border.width: 2
                                border.color: root.cardScheme.surfaceContainerLowest

                                FocusRing {
                                    shown: slider.visualFocus
                                    scheme: root.cardScheme
                                    radius: width / 2
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
