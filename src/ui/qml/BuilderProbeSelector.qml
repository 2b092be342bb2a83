import QtQuick
import QtQuick.Controls
import Ferlo

// Which curve the builder shows: the shown curve's name (a tap lists them
// all), previous and next, wrapping, and undo of the curve's last change.
// The name takes Tab; there the arrows step and Space or Enter lists.
Rectangle {
    id: strip
    objectName: "builderProbeSelector"

    property var builder
    property var scheme: Theme.scheme

    implicitWidth: row.implicitWidth + 8
    implicitHeight: 48
    radius: 14
    color: scheme.surfaceContainer

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2

        Rectangle {
            id: face
            objectName: "builderProbeFace"
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 40
            radius: 10
            color: strip.scheme.surfaceContainerHigh

            ConditionalMarquee {
                anchors.centerIn: parent
                width: Math.min(parent.width - 8, implicitWidth)
                Label {
                    objectName: "builderProbeValue"
                    text: strip.builder?.selectorValue ?? ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: strip.scheme.primary
                }
            }

            TapHandler {
                onTapped: options.open()
            }

            FocusStop {
                id: faceStop
                scheme: strip.scheme
                steps: true
                Accessible.name: Screens.texts.builderCurve
                onActivated: {
                    options.returnFocus = faceStop
                    options.open()
                }
                onStepped: direction => strip.builder.step(direction)
            }

            EnumOptionsPopup {
                id: options
                objectName: "builderProbeOptions"
                y: face.height
                scheme: strip.scheme
                options: strip.builder?.selectorOptions ?? []
                selected: strip.builder?.selectorValue ?? ""
                onPicked: option => strip.builder.select(option)
            }
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 28
            color: strip.scheme.outlineVariant
        }

        IconButton {
            objectName: "builderProbePrevious"
            anchors.verticalCenter: parent.verticalCenter
            scheme: strip.scheme
            iconName: "chevron_left"
            Accessible.name: Screens.texts.previousOption
            focusPolicy: Qt.NoFocus  // the name's arrow keys do it
            onClicked: strip.builder.step(-1)
        }

        IconButton {
            objectName: "builderProbeNext"
            anchors.verticalCenter: parent.verticalCenter
            scheme: strip.scheme
            iconName: "chevron_right"
            Accessible.name: Screens.texts.nextOption
            focusPolicy: Qt.NoFocus
            onClicked: strip.builder.step(1)
        }

        IconButton {
            objectName: "builderUndo"
            anchors.verticalCenter: parent.verticalCenter
            scheme: strip.scheme
            iconName: "undo"
            enabled: strip.builder?.canUndo ?? false
            Accessible.name: Screens.texts.builderUndo
            onClicked: strip.builder.undo()
        }
    }
}
