import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// One device of the list: its state at a glance, its links, its favourite
// mark; tap to connect or show it, press long (or right-click) to disconnect.
ItemDelegate {
    id: row
    objectName: "deviceRow_" + devicePhysicalId

    property string devicePhysicalId
    property string advertisedName

    signal connectionRequest(bool connect)

    DeviceRowModel {
        id: device
        physicalId: row.devicePhysicalId
        advertisedName: row.advertisedName
    }

    DeviceTheme {
        id: deviceTheme
        physicalId: row.devicePhysicalId
    }

    readonly property var scheme: deviceTheme.scheme
    readonly property color statusColor: device.statusColor === "success" ? Theme.success
                                         : device.statusColor === "warning" ? Theme.warning
                                         : scheme.error

    function tap() {
        const action = device.tapAction()
        if (action === "highlight")
            device.highlight()
        else if (action === "connect")
            row.connectionRequest(true)
    }

    function longPress() {
        if (device.longPressAction() === "disconnect")
            row.connectionRequest(false)
    }

    implicitHeight: 64
    padding: 0
    onClicked: tap()
    onPressAndHold: longPress()
    // A row is a stop of the Tab order too: Enter taps it, the menu key presses it long.
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onMenuPressed: longPress()

    // A desktop's long press: a right-click. Its press is taken here, so that
    // the row's own click does not follow it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: row.longPress()
    }

    FocusRing {
        anchors.margins: 2
        shown: row.visualFocus
        scheme: row.scheme
        radius: 8
    }

    background: Rectangle {
        color: row.hovered ? Qt.rgba(row.scheme.primary.r, row.scheme.primary.g, row.scheme.primary.b, 0.08)
                           : "transparent"
    }

    contentItem: RowLayout {
        spacing: 10

        Rectangle {
            objectName: "selectionBar"
            implicitWidth: device.selected ? 4 : 0
            Layout.fillHeight: true
            color: row.scheme.primary
            Behavior on implicitWidth { NumberAnimation { duration: 333 } }
        }

        Item {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            Layout.leftMargin: device.selected ? 4 : 8

            LogoLoader {
                anchors.centerIn: parent
                physicalId: row.devicePhysicalId
                size: 24
                scheme: row.scheme
            }

            Rectangle {
                objectName: "statusDot"
                width: 12
                height: 12
                radius: 6
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                color: row.statusColor
                border.color: row.scheme.surface
                border.width: 2
            }

            BusyIndicator {
                objectName: "connectingRing"
                anchors.centerIn: parent
                width: 56
                height: 56
                running: device.busy
                visible: device.busy
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                anchors.verticalCenter: parent.verticalCenter
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                transformOrigin: Item.Left
                spacing: 2

                Row {
                    spacing: 6

                    Label {
                        objectName: "deviceName"
                        text: device.displayName
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: row.scheme.onSurface
                    }

                    Rectangle {
                        objectName: "linkIcons"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 18
                        width: linkRow.implicitWidth + 8
                        radius: 9
                        visible: device.linkIcons.length > 0
                        color: row.scheme.surfaceContainerHighest

                        Row {
                            id: linkRow
                            anchors.centerIn: parent
                            spacing: 2

                            Repeater {
                                model: device.linkIcons
                                Item {
                                    required property var modelData
                                    width: modelData.counter !== "" ? counterLabel.implicitWidth : 14
                                    height: 14

                                    Icon {
                                        anchors.centerIn: parent
                                        visible: parent.modelData.counter === ""
                                        name: parent.modelData.icon
                                        size: 12
                                        color: parent.modelData.connected ? row.scheme.primary : row.scheme.onSurfaceVariant
                                    }
                                    Label {
                                        id: counterLabel
                                        anchors.centerIn: parent
                                        visible: parent.modelData.counter !== ""
                                        text: parent.modelData.counter
                                        font.pixelSize: 10
                                        color: row.scheme.onSurfaceVariant
                                    }
                                }
                            }
                        }
                    }
                }

                Label {
                    objectName: "devicePhysicalId"
                    text: row.devicePhysicalId
                    font.pixelSize: 11
                    color: row.scheme.onSurfaceVariant
                }
            }
        }

        IconButton {
            objectName: "favouriteStar"
            Layout.rightMargin: 4
            Accessible.name: Screens.texts.favourite
            scheme: row.scheme
            iconName: device.favourite ? "star" : "star_border"
            iconColor: device.favourite ? Theme.warning : row.scheme.onSurfaceVariant
            onClicked: device.toggleFavourite()
        }
    }
}
