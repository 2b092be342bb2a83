import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The instrument tuner: the reference pitch with its steps, and a dial whose
// needle shows how far the played note is from the nearest one, with its name
// and frequency on the hub and the input level along the top.
Item {
    id: root
    objectName: "tunerDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    implicitWidth: tuner.exists ? entry.implicitWidth : 0
    implicitHeight: tuner.exists ? entry.implicitHeight : 0

    TunerModel {
        id: tuner
        physicalId: root.physicalId
        path: root.path
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }

    AnimatedNodeEntry {
        id: entry
        width: root.width
        visible: tuner.exists
        physicalId: root.physicalId
        path: root.path
        scheme: theme.scheme
        content: card
    }

    Component {
        id: card
        Rectangle {
            objectName: "tunerCard"
            implicitWidth: 288
            implicitHeight: column.implicitHeight + 16
            radius: 12
            color: theme.scheme.surfaceContainerLow
            border.width: 1
            border.color: theme.scheme.outlineVariant
            clip: true

            ColumnLayout {
                id: column
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    spacing: 4

                    Label {
                        objectName: "tunerTitle"
                        Layout.fillWidth: true
                        text: tuner.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        color: theme.scheme.onSurface
                    }

                    SquaredPushButton {
                        objectName: "tunerReferenceDown"
                        enabled: tuner.canStepDown
                        opacity: enabled ? 1 : 0.38
                        scheme: theme.scheme
                        icon: "remove"
                        Accessible.name: Screens.texts.decreaseValue
                        onPress: tuner.stepReference(-1)
                    }

                    Rectangle {
                        implicitWidth: Math.max(72, referenceLabel.implicitWidth + 16)
                        implicitHeight: 40
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: theme.scheme.outline

                        Label {
                            id: referenceLabel
                            objectName: "tunerReference"
                            anchors.centerIn: parent
                            text: tuner.referenceText
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: theme.scheme.onSurface
                        }
                    }

                    SquaredPushButton {
                        objectName: "tunerReferenceUp"
                        enabled: tuner.canStepUp
                        opacity: enabled ? 1 : 0.38
                        scheme: theme.scheme
                        icon: "add"
                        Accessible.name: Screens.texts.increaseValue
                        onPress: tuner.stepReference(1)
                    }
                }

                Item {
                    id: dial
                    objectName: "tunerDial"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 128
                    clip: true

                    // The geometry below is the model's, for this width.
                    Binding {
                        target: tuner
                        property: "dialWidth"
                        value: dial.width
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: theme.scheme.surfaceContainerLowest
                    }
                    Rectangle {
                        objectName: "tunerBackground"
                        property string state_: tuner.background
                        anchors.fill: parent
                        radius: 8
                        color: state_ === "inTune" ? Qt.rgba(128 / 255, 1, 128 / 255, 0.33)
                             : state_ === "outOfTune" ? Qt.rgba(1, 100 / 255, 100 / 255, 0.33)
                             : "transparent"
                    }

                    Rectangle {
                        objectName: "tunerNeedle"
                        // Where the needle is going; `x` follows it over 333 ms.
                        readonly property real target: tuner.needleX
                        x: target
                        y: 8
                        width: 10
                        height: 112
                        radius: 3
                        visible: tuner.toneDetected
                        color: theme.scheme.outlineVariant
                        Behavior on x { NumberAnimation { duration: 333 } }
                    }

                    Rectangle {
                        objectName: "tunerCentreTick"
                        x: tuner.centreTickX
                        y: parent.height - height
                        width: 2
                        height: 32
                        color: theme.scheme.outline
                    }
                    Repeater {
                        model: [tuner.toleranceTickLeftX, tuner.toleranceTickRightX]
                        Rectangle {
                            required property real modelData
                            objectName: "tunerToleranceTick"
                            x: modelData
                            y: dial.height - height
                            width: 2
                            height: 36
                            color: theme.scheme.outline
                        }
                    }

                    // The hub: only the lower halves of the two discs show.
                    Rectangle {
                        x: dial.width / 2 - 80
                        y: -80
                        width: 160
                        height: 160
                        radius: 80
                        color: theme.scheme.surface
                    }
                    Rectangle {
                        x: dial.width / 2 - 72
                        y: -72
                        width: 144
                        height: 144
                        radius: 72
                        color: theme.scheme.surfaceContainer
                    }

                    Column {
                        objectName: "tunerHubText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 72 - height - 4
                        spacing: 0

                        Icon {
                            objectName: "tunerNoNote"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: !tuner.toneDetected
                            name: "music_off"
                            size: 32
                            color: theme.scheme.onSurfaceVariant
                        }
                        Label {
                            objectName: "tunerNoteName"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: tuner.toneDetected
                            text: tuner.noteName
                            textFormat: Text.PlainText
                            font.pixelSize: 30
                            font.bold: true
                            color: theme.scheme.onSurface
                        }
                        Label {
                            objectName: "tunerFrequency"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: tuner.toneDetected
                            text: tuner.frequencyText
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: theme.scheme.onSurfaceVariant
                        }
                    }

                    Rectangle {
                        objectName: "tunerLevel"
                        visible: tuner.hasLevel
                        x: tuner.levelX
                        y: 0
                        height: 1
                        width: tuner.levelLength
                        color: theme.scheme.primary
                        Behavior on width { NumberAnimation { duration: 333 } }
                    }
                }
            }
        }
    }
}
