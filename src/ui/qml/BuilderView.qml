import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The recipe builder's chart of one curve, in that curve's colours: the
// edited curve over the stored one; a tap or a drag places a bump, whose
// width and height follow the two sliders while it is open. From the keyboard
// the chart takes Enter (open a bump in the middle, or keep the open one) and
// the arrows (move the open bump); Escape drops the open bump.
FocusScope {
    id: view
    objectName: "builderView"

    property var builder
    property string physicalId

    implicitHeight: layout.implicitHeight

    DeviceTheme {
        id: theme
        physicalId: view.physicalId
        nodePath: view.builder ? view.builder.selectedPath : ""
    }
    readonly property var scheme: theme.scheme

    Keys.onEscapePressed: event => {
        event.accepted = view.builder.editing
        if (view.builder.editing)
            view.builder.cancel()
    }
    // Enter on a slider keeps the bump.
    Keys.onReturnPressed: event => {
        event.accepted = view.builder.editing
        if (view.builder.editing)
            view.builder.confirm()
    }
    Keys.onEnterPressed: event => {
        event.accepted = view.builder.editing
        if (view.builder.editing)
            view.builder.confirm()
    }

    GridLayout {
        id: layout
        width: parent.width
        columns: 2
        columnSpacing: 8
        rowSpacing: 4

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 280

            FerloChart {
                id: chart
                objectName: "builderChart"
                anchors.fill: parent
                source: view.builder?.chart ?? null
                scheme: view.scheme
                onTouched: time => {
                    view.builder.touch(time)
                    // So that Escape reaches the builder after a tap.
                    if (!view.activeFocus)
                        view.forceActiveFocus()
                }
            }

            FocusStop {
                id: chartStop
                objectName: "builderChartStop"
                scheme: view.scheme
                steps: true
                enabled: !(view.builder?.sending ?? false)
                onActivated: view.builder.editing ? view.builder.confirm()
                                                  : view.builder.touch(view.builder.duration / 2)
                onStepped: direction => {
                    if (view.builder.editing)
                        view.builder.touch(Math.max(0, view.builder.editX + 5 * direction))
                }
            }

            Rectangle {
                objectName: "builderModeTag"
                x: 48
                y: 6
                width: modeText.implicitWidth + 16
                height: 24
                radius: 12
                color: view.scheme.inverseSurface
                Text {
                    id: modeText
                    anchors.centerIn: parent
                    text: Screens.texts.builderMode
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: true
                    color: view.scheme.inverseOnSurface
                }
            }

            Rectangle {
                objectName: "builderCurveTag"
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: 6
                width: Math.min(curveText.implicitWidth + 16, parent.width - 48 - modeText.implicitWidth - 32)
                height: 24
                radius: 12
                color: view.scheme.primaryContainer
                border.width: 1
                border.color: view.scheme.outlineVariant
                Text {
                    id: curveText
                    objectName: "builderCurveLabel"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: view.builder?.selectedLabel ?? ""
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: view.scheme.onPrimaryContainer
                }
            }

            // The device's array being replaced.
            ProgressBar {
                objectName: "builderSendingBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 3
                indeterminate: true
                visible: view.builder?.sending ?? false
                background: Rectangle { color: view.scheme.surfaceContainerHighest }
                contentItem: Item {
                    clip: true
                    Rectangle {
                        id: stripe
                        width: parent.width * 0.3
                        height: parent.height
                        color: view.scheme.primary
                        NumberAnimation on x {
                            from: -stripe.width
                            to: chart.width
                            duration: 1200
                            loops: Animation.Infinite
                            running: view.builder?.sending ?? false
                        }
                    }
                }
            }
        }

        Slider {
            id: heightSlider
            objectName: "builderHeightSlider"
            Layout.preferredHeight: 280
            Layout.alignment: Qt.AlignTop
            visible: view.builder?.editing ?? false
            orientation: Qt.Vertical
            from: 0
            to: 1
            stepSize: 0.01
            live: true
            value: view.builder?.heightPosition ?? 0
            onMoved: view.builder.setHeight(value)
            Accessible.name: Screens.texts.builderHeight
            background: SliderTrack {
                slider: heightSlider
                scheme: view.scheme
            }
            handle: SliderHandle {
                slider: heightSlider
                scheme: view.scheme
            }
        }

        Slider {
            id: radiusSlider
            objectName: "builderRadiusSlider"
            Layout.fillWidth: true
            visible: view.builder?.editing ?? false
            from: 0
            to: 1
            stepSize: 0.01
            live: true
            value: view.builder?.radiusPosition ?? 0
            onMoved: view.builder.setRadius(value)
            Accessible.name: Screens.texts.builderWidth
            background: SliderTrack {
                slider: radiusSlider
                scheme: view.scheme
            }
            handle: SliderHandle {
                slider: radiusSlider
                scheme: view.scheme
            }
        }
    }

    // A thin track, filled in the primary colour from the start (the bottom of
    // the vertical one) to the handle.
    component SliderTrack: Rectangle {
        property Slider slider
        property var scheme
        x: slider.leftPadding + (slider.horizontal ? 0 : (slider.availableWidth - width) / 2)
        y: slider.topPadding + (slider.horizontal ? (slider.availableHeight - height) / 2 : 0)
        width: slider.horizontal ? slider.availableWidth : 4
        height: slider.horizontal ? 4 : slider.availableHeight
        radius: 2
        color: scheme.surfaceContainerHighest
        Rectangle {
            x: 0
            y: parent.slider.horizontal ? 0 : parent.slider.visualPosition * parent.height
            width: parent.slider.horizontal ? parent.slider.visualPosition * parent.width : parent.width
            height: parent.slider.horizontal ? parent.height : parent.height - y
            radius: 2
            color: parent.scheme.primary
        }
    }

    component SliderHandle: Rectangle {
        property Slider slider
        property var scheme
        x: slider.leftPadding + (slider.horizontal ? slider.visualPosition * (slider.availableWidth - width)
                                                   : (slider.availableWidth - width) / 2)
        y: slider.topPadding + (slider.horizontal ? (slider.availableHeight - height) / 2
                                                  : slider.visualPosition * (slider.availableHeight - height))
        implicitWidth: 20
        implicitHeight: 20
        radius: 10
        color: scheme.primary
        border.width: slider.pressed ? 3 : 0
        border.color: scheme.primaryContainer
        FocusRing {
            shown: parent.slider.visualFocus
            scheme: parent.scheme
            radius: width / 2
        }
    }
}
