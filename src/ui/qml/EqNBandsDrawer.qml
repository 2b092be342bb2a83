import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A graphic equaliser: one compact slider row per band and one for the output
// level, each mapped linearly over its range, with a reset to the default.
// Rows name their nodes by path; a module that is not there draws nothing.
Item {
    id: root
    objectName: "eqNBandsDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    implicitWidth: panel.exists ? entry.implicitWidth : 0
    implicitHeight: panel.exists ? entry.implicitHeight : 0

    EqNBandsModel {
        id: panel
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
        visible: panel.exists
        physicalId: root.physicalId
        path: root.path
        scheme: theme.scheme
        content: card
    }

    Component {
        id: card
        Rectangle {
            objectName: "eqCard"
            implicitWidth: 288
            implicitHeight: column.implicitHeight + 16
            radius: 12
            color: theme.scheme.surfaceContainerLow
            border.width: 1
            border.color: theme.scheme.outlineVariant

            ColumnLayout {
                id: column
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 12
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    spacing: 8

                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        Label {
                            objectName: "eqTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            text: panel.title
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: theme.scheme.onSurface
                            scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                            transformOrigin: Item.Left
                        }
                    }
                    Icon {
                        name: "graphic_eq"
                        size: 20
                        color: theme.scheme.primary
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: theme.scheme.outlineVariant
                }

                // By count, so that a change of values keeps the rows (and a
                // slider being dragged) and only rebinds them.
                Repeater {
                    model: panel.bands.length
                    EqRow {
                        required property int index
                        row: panel.bands[index] || ({})
                        panelModel: panel
                        scheme: theme.scheme
                        Layout.fillWidth: true
                    }
                }

                Rectangle {
                    visible: panel.hasLevel
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: theme.scheme.outlineVariant
                }

                EqRow {
                    visible: panel.hasLevel
                    row: panel.level
                    panelModel: panel
                    scheme: theme.scheme
                    Layout.fillWidth: true
                }
            }
        }
    }

    // One band or the level: description and value, the slider, the menu.
    component EqRow: RowLayout {
        id: eqRow

        property var row: ({})
        property var panelModel
        property var scheme: Theme.scheme
        readonly property string rowPath: row && row.path ? row.path : ""

        objectName: "eqRow_" + (row && row.name ? row.name : "")
        Layout.preferredHeight: 48
        spacing: 4

        Item {
            Layout.preferredWidth: 42
            Layout.fillHeight: true
            clip: true

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width

                Label {
                    objectName: "eqRowTitle"
                    text: eqRow.row.title || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: eqRow.scheme.primary
                    scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                    transformOrigin: Item.Left
                }
                Label {
                    objectName: "eqRowValue"
                    text: eqRow.row.valueText || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: eqRow.scheme.primary
                    scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                    transformOrigin: Item.Left
                }
            }
        }

        Slider {
            id: slider
            objectName: "eqSlider"
            Layout.fillWidth: true
            from: 0
            to: 1
            live: true
            value: eqRow.row.position || 0
            onMoved: eqRow.panelModel.move(eqRow.rowPath, position)
            // An arrow key is a hundredth of the range.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Left || event.key === Qt.Key_Down)
                    eqRow.panelModel.step(eqRow.rowPath, -1)
                else if (event.key === Qt.Key_Right || event.key === Qt.Key_Up)
                    eqRow.panelModel.step(eqRow.rowPath, 1)
                else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    menuButton.clicked()
                else
                    return
                event.accepted = true
            }

            // The row's menu also comes up on a right click.
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: menuButton.clicked()
            }

            background: Item {
                x: slider.leftPadding
                y: slider.topPadding
                width: slider.availableWidth
                height: slider.availableHeight

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 4
                    radius: 2
                    color: eqRow.scheme.surfaceContainerHighest

                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: eqRow.scheme.primary
                    }
                }

                // The zero of a range symmetric about it: a short mark above and below the track.
                Repeater {
                    model: eqRow.row.zeroTicks ? [-1, 1] : []
                    Rectangle {
                        required property var modelData
                        objectName: "eqZeroTick"
                        width: 1
                        height: 6
                        x: parent.width / 2
                        // 2 clear of the 4-high track.
                        y: modelData < 0 ? parent.height / 2 - 4 - height : parent.height / 2 + 4
                        color: eqRow.scheme.outline
                    }
                }
            }

            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                implicitWidth: 18
                implicitHeight: 18
                radius: 9
                color: eqRow.scheme.primary
                border.width: slider.pressed ? 3 : 0
                border.color: eqRow.scheme.primaryContainer

                FocusRing {
                    shown: slider.visualFocus
                    scheme: eqRow.scheme
                    radius: width / 2
                }
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.preferredHeight: 32
            color: eqRow.scheme.outlineVariant
        }

        ParameterMenuButton {
            id: menuButton
            scheme: eqRow.scheme
            entries: eqRow.panelModel ? eqRow.panelModel.rowMenu : []
            onChosen: key => eqRow.panelModel.chooseForRow(eqRow.rowPath, key)
        }
    }
}
