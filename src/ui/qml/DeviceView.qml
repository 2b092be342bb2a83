import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The highlighted device: header, meters, its folders and its information,
// in the device's own colours; covered by the password prompt while the
// device's session is not secure.
Item {
    id: view
    objectName: "deviceView"

    property string physicalId
    property string rootFolderPath
    property bool secure: true
    // The link is away: the page stays, its controls inactive, under a banner.
    property bool away: false
    property string awayText: ""
    property bool showMenuButton: false
    property real infoPaneWidth: 0
    // Free space below the folders so the floating button never covers a control.
    property real floatingButtonSpace: 0
    property var scheme: Theme.scheme

    signal openMenu()

    Rectangle {
        anchors.fill: parent
        color: view.scheme.surface
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // Under the password prompt the keyboard does not reach the device
        // either, nor while its link is away.
        enabled: view.secure && !view.away
        opacity: view.away ? 0.6 : 1
        Behavior on opacity { NumberAnimation { duration: 200 } }

        AppHeaderModule {
            Layout.fillWidth: true
            physicalId: view.physicalId
            showMenuButton: view.showMenuButton
            scheme: view.scheme
            onOpenMenu: view.openMenu()
        }

        MetersDrawer {
            Layout.fillWidth: true
            physicalId: view.physicalId
            folderPath: "root\\sys"
            scheme: view.scheme
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Flickable {
                id: folderView
                objectName: "folderView"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: width
                contentHeight: folderContent.implicitHeight + 16 + view.floatingButtonSpace
                ScrollBar.vertical: ScrollBar {}

                // The device's folders and controls, from its root folder.
                NodesStructureDrawer {
                    id: folderContent
                    objectName: "folderContent"
                    x: 12
                    y: 8
                    width: folderView.width - 24
                    physicalId: view.physicalId
                    folderPath: view.rootFolderPath
                    scheme: view.scheme
                    viewport: folderView
                }
            }

            // The device information panel, on wide windows.
            Loader {
                objectName: "infoPane"
                Layout.preferredWidth: view.infoPaneWidth
                Layout.fillHeight: true
                active: view.infoPaneWidth > 0
                sourceComponent: Component {
                    DeviceInfoModule {
                        objectName: "paneDeviceInfo"
                        physicalId: view.physicalId
                    }
                }
            }
        }
    }

    // Keeps the control that has the keyboard's focus in sight.
    function isInside(item, container) {
        for (let at = item; at; at = at.parent) {
            if (at === container)
                return true
        }
        return false
    }
    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() {
            const item = view.Window.activeFocusItem
            if (!item || !view.isInside(item, folderContent))
                return
            const area = item.mapToItem(folderView.contentItem, 0, 0, item.width, item.height)
            const top = area.y - 8
            const bottom = area.y + area.height + 8
            if (top < folderView.contentY)
                folderView.contentY = Math.max(0, top)
            else if (bottom > folderView.contentY + folderView.height)
                folderView.contentY = Math.max(0, Math.min(bottom - folderView.height,
                                                           folderView.contentHeight - folderView.height))
        }
    }

    // While the link is away: what is going on, over the kept page.
    Rectangle {
        objectName: "deviceAwayBanner"
        visible: view.away
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 64
        width: Math.min(awayRow.implicitWidth + 32, view.width - 24)
        height: awayRow.implicitHeight + 20
        radius: height / 2
        color: view.scheme.inverseSurface
        z: 2

        RowLayout {
            id: awayRow
            anchors.centerIn: parent
            spacing: 10
            BusyIndicator {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                running: view.away
            }
            Label {
                objectName: "deviceAwayText"
                text: view.awayText
                color: view.scheme.inverseOnSurface
                font.bold: true
                elide: Text.ElideRight
                Layout.maximumWidth: view.width - 100
            }
        }
    }

    // The password overlay: lets everything through while secure.
    Rectangle {
        id: overlay
        objectName: "passwordOverlay"
        anchors.fill: parent
        color: view.scheme.scrim
        opacity: view.secure ? 0 : 0.4
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 333 } }

        MouseArea {
            anchors.fill: parent
            enabled: !view.secure
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    AnimatedChange {
        anchors.centerIn: parent
        shown: !view.secure
        sourceComponent: Component {
            PasswordPopup {
                physicalId: view.physicalId
                maximumWidth: Math.min(320, view.width - 32)
                maximumHeight: view.height - 32
                scheme: view.scheme
            }
        }
    }
}
