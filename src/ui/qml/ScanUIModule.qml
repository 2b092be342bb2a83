import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// "Nearby devices": every device any link has found, the links' switches, and
// a field to reach a network device by its address.
Rectangle {
    id: pane
    objectName: "scanUi"

    property color background: Theme.greyScaleSurface
    property var scheme: Theme.scheme

    color: background

    InterfaceBarModel {
        id: links
    }

    ScanListModel {
        id: scanList
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: Screens.texts.nearbyDevices
                elide: Text.ElideRight
                font.pixelSize: 18
                font.weight: Font.Medium
                color: pane.scheme.onSurface
            }

            AbstractButton {
                id: linksButton
                objectName: "interfaceIcons"
                implicitWidth: iconRow.implicitWidth + 12
                implicitHeight: 40
                onClicked: linksMenu.open()
                Keys.onReturnPressed: linksMenu.open()
                Keys.onEnterPressed: linksMenu.open()

                FocusRing {
                    shown: linksButton.visualFocus
                    scheme: pane.scheme
                    radius: 20
                }

                background: Rectangle {
                    radius: 20
                    color: linksButton.hovered ? pane.scheme.surfaceContainerHigh : "transparent"
                }

                contentItem: Row {
                    id: iconRow
                    spacing: 6
                    leftPadding: 6

                    Repeater {
                        model: links.interfaces
                        Item {
                            required property var modelData
                            visible: modelData.supported
                            width: visible ? 22 : 0
                            height: 40

                            Icon {
                                anchors.centerIn: parent
                                name: parent.modelData.icon
                                size: 20
                                color: pane.scheme.onSurfaceVariant
                            }
                            Rectangle {
                                objectName: "interfaceStatusDot"
                                width: 7
                                height: 7
                                radius: 3.5
                                anchors.right: parent.right
                                anchors.top: parent.top
                                anchors.topMargin: 9
                                color: parent.modelData.active ? Theme.success : pane.scheme.error
                            }
                        }
                    }
                }

                Menu {
                    id: linksMenu
                    objectName: "interfaceMenu"
                    y: linksButton.height
                    width: 320

                    Repeater {
                        model: links.menuEntries
                        MenuItem {
                            required property var modelData
                            contentItem: MenuActionElement {
                                label: modelData.label
                                icon: modelData.icon
                                scheme: pane.scheme
                            }
                            onTriggered: links.toggle(modelData.index)
                        }
                    }

                    MenuItem {
                        visible: links.menuEntries.length === 0
                        height: visible ? implicitHeight : 0
                        contentItem: MenuActionElement {
                            objectName: "interfaceMenuHint"
                            label: Screens.texts.interfacesFromOsSettings
                            icon: "settings"
                            scheme: pane.scheme
                        }
                    }
                }
            }
        }

        AddDeviceField {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            scheme: pane.scheme
        }

        ListView {
            id: deviceList
            objectName: "deviceList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: scanList
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: DeviceDescriptor {
                required property int index
                required property string physicalId
                required property string name
                width: deviceList.width
                devicePhysicalId: physicalId
                advertisedName: name
                onConnectionRequest: connect => scanList.requestConnection(index, connect)
            }

            Label {
                anchors.centerIn: parent
                visible: deviceList.count === 0
                text: Screens.texts.noDevicesYet
                font.pixelSize: 13
                color: pane.scheme.onSurfaceVariant
            }
        }
    }
}
