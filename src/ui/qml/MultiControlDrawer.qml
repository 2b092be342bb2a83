import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The card of a multi-control: which source drives it, the learn box, how
// many links it has, where the controller stands (the line along the bottom)
// and a menu to remove every link, learn, or set the address by hand.
Item {
    id: root
    objectName: "multiControlDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    implicitWidth: control.exists ? entry.implicitWidth : 0
    implicitHeight: control.exists ? entry.implicitHeight : 0

    MultiControlModel {
        id: control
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
        visible: control.exists
        physicalId: root.physicalId
        path: root.path
        scheme: theme.scheme
        content: card
    }

    Component {
        id: card
        ParameterContainerSlim {
            id: container
            objectName: "multiControlCard"
            scheme: theme.scheme
            title: control.title
            separator: false
            trailing: linkCount
            menu: menuButton
            body: bodyRow

            // The controller's position.
            Rectangle {
                objectName: "multiControlPosition"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.bottomMargin: 3
                height: 3
                radius: 1.5
                color: theme.scheme.surfaceContainerHighest

                Rectangle {
                    objectName: "multiControlPositionFill"
                    width: parent.width * Math.min(1, Math.max(0, control.position))
                    height: parent.height
                    radius: 1.5
                    color: theme.scheme.primary
                }
            }
        }
    }

    Component {
        id: linkCount
        RowLayout {
            spacing: 2
            Icon {
                name: control.activeLinks > 0 ? "link" : "link_off"
                size: 18
                color: theme.scheme.tertiary
            }
            Label {
                objectName: "multiControlLinkCount"
                visible: control.activeLinks > 0
                text: control.activeLinks
                font.pixelSize: 13
                color: theme.scheme.tertiary
            }
        }
    }

    Component {
        id: bodyRow
        RowLayout {
            spacing: 6

            Rectangle {
                objectName: "multiControlSource"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: theme.scheme.outlineVariant

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 1
                    spacing: 0

                    IconButton {
                        objectName: "multiControlPreviousSource"
                        scheme: theme.scheme
                        iconName: "chevron_left"
                        enabled: control.arrowsActive
                        opacity: enabled ? 1 : 0.38
                        Accessible.name: Screens.texts.previousOption
                        focusPolicy: Qt.NoFocus
                        onClicked: control.previousSource()
                    }

                    Item {
                        id: face
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        ConditionalMarquee {
                            anchors.centerIn: parent
                            width: Math.min(parent.width, implicitWidth)
                            Label {
                                objectName: "multiControlSourceText"
                                text: control.source
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                font.pixelSize: 15
                                font.weight: Font.Medium
                                color: theme.scheme.primary
                            }
                        }

                        TapHandler {
                            onTapped: sourcesPopup.open()
                        }

                        FocusStop {
                            id: faceStop
                            scheme: theme.scheme
                            steps: control.arrowsActive
                            onActivated: {
                                sourcesPopup.returnFocus = faceStop
                                sourcesPopup.open()
                            }
                            onStepped: direction => direction < 0 ? control.previousSource() : control.nextSource()
                        }

                        EnumOptionsPopup {
                            id: sourcesPopup
                            objectName: "multiControlSourcesPopup"
                            y: face.height
                            scheme: theme.scheme
                            options: wanted ? control.sources : []
                            selected: control.source
                            onPicked: option => control.selectSource(option)
                        }
                    }

                    IconButton {
                        objectName: "multiControlNextSource"
                        scheme: theme.scheme
                        iconName: "chevron_right"
                        enabled: control.arrowsActive
                        opacity: enabled ? 1 : 0.38
                        Accessible.name: Screens.texts.nextOption
                        focusPolicy: Qt.NoFocus
                        onClicked: control.nextSource()
                    }
                }
            }

            Rectangle {
                id: learnBox
                objectName: "multiControlLearn"
                visible: control.hasLearnRange
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 10
                clip: true
                color: theme.scheme.surfaceContainerLowest
                border.width: 1
                border.color: theme.scheme.outlineVariant
                Accessible.role: Accessible.Button
                Accessible.name: control.learning ? Screens.texts.stopLearn : Screens.texts.startLearn

                ProgressBar {
                    objectName: "multiControlLearning"
                    anchors.fill: parent
                    visible: control.learning
                    indeterminate: true
                    background: null
                    contentItem: Item {
                        clip: true
                        Rectangle {
                            id: sweep
                            width: parent.width / 2
                            height: parent.height
                            color: Qt.rgba(theme.scheme.primary.r, theme.scheme.primary.g,
                                           theme.scheme.primary.b, 40 / 255)
                            NumberAnimation on x {
                                running: control.learning
                                loops: Animation.Infinite
                                from: -sweep.width
                                to: learnBox.width
                                duration: 1200
                            }
                        }
                    }
                }

                ColumnLayout {
                    anchors.centerIn: parent
                    spacing: 0
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: Screens.texts.learn
                        font.pixelSize: 8
                        font.weight: Font.Medium
                        color: theme.scheme.onSurfaceVariant
                    }
                    Icon {
                        Layout.alignment: Qt.AlignHCenter
                        visible: control.learning
                        name: "stop"
                        size: 18
                        color: theme.scheme.primary
                    }
                    Label {
                        objectName: "multiControlAddress"
                        Layout.alignment: Qt.AlignHCenter
                        visible: !control.learning
                        text: control.address
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: theme.scheme.primary
                    }
                }

                TapHandler {
                    onTapped: control.toggleLearn()
                }

                FocusStop {
                    scheme: theme.scheme
                    onActivated: control.toggleLearn()
                }
            }
        }
    }

    Component {
        id: menuButton
        ParameterMenuButton {
            objectName: "multiControlMenuButton"
            scheme: theme.scheme
            entries: menuWanted ? control.menuEntries : []
            onChosen: key => control.choose(key)
        }
    }
}
