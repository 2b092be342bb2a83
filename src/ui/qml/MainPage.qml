import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The only top-level screen: the device list, the highlighted device's view
// and its information, arranged by the window's width class.
Item {
    id: page

    property alias model: pageModel

    MainPageModel {
        id: pageModel
        width: page.width
        onOpenStartDrawer: startDrawer.open()
        onCloseStartDrawer: startDrawer.close()
        onDeviceLost: text => page.ApplicationWindow.window.showNotification(text, "link_off")
        onLayoutChanged: {
            if (!hasStartDrawer && startDrawer.opened)
                startDrawer.close()
            if (!hasEndDrawer && endDrawer.opened)
                endDrawer.close()
        }
    }

    DeviceTheme {
        id: highlightedTheme
        physicalId: pageModel.highlightedId
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ScanUIModule {
            objectName: "sidePane"
            visible: pageModel.sidePaneWidth > 0
            Layout.preferredWidth: pageModel.sidePaneWidth
            Layout.fillHeight: true
            background: Theme.greyScaleSurface
        }

        Rectangle {
            visible: pageModel.sidePaneWidth > 0
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Theme.scheme.outlineVariant
        }

        Loader {
            id: content
            objectName: "contentArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: pageModel.showsDeviceView ? deviceView : welcomeView
        }
    }

    Component {
        id: welcomeView
        WelcomeView {}
    }

    Component {
        id: deviceView
        DeviceView {
            physicalId: pageModel.highlightedId
            rootFolderPath: pageModel.rootFolderPath
            // An away device keeps its page, not its password prompt.
            secure: pageModel.secure || pageModel.deviceAway
            away: pageModel.deviceAway
            awayText: pageModel.awayText
            showMenuButton: pageModel.headerHasMenuButton
            infoPaneWidth: pageModel.infoPaneWidth
            floatingButtonSpace: pageModel.hasFloatingButton ? 88 : 0
            scheme: highlightedTheme.scheme
            onOpenMenu: endDrawer.open()
        }
    }

    Drawer {
        id: startDrawer
        objectName: "startDrawer"
        edge: Qt.LeftEdge
        width: Math.min(304, page.width * 0.9)
        height: page.height
        interactive: pageModel.hasStartDrawer
        onOpened: pageModel.startDrawerOpen = true
        onClosed: pageModel.startDrawerOpen = false
        background: Rectangle { color: Theme.greyScaleSurface }

        ScanUIModule {
            anchors.fill: parent
            background: Theme.greyScaleSurface
            scheme: Theme.scheme
        }
    }

    RoundButton {
        objectName: "openDeviceListButton"
        visible: pageModel.hasFloatingButton
        width: 56
        height: 56
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        Accessible.name: Screens.texts.openDeviceList
        background: Rectangle {
            radius: 16
            color: Theme.scheme.primaryContainer
        }
        contentItem: Icon {
            name: "wifi_protected_setup"
            color: Theme.scheme.onPrimaryContainer
        }
        onClicked: startDrawer.open()

        FocusRing {
            shown: parent.visualFocus
            radius: 18
        }
    }

    Drawer {
        id: endDrawer
        objectName: "endDrawer"
        edge: Qt.RightEdge
        width: Math.min(304, page.width * 0.9)
        height: page.height
        interactive: pageModel.hasEndDrawer
        background: Rectangle { color: highlightedTheme.scheme.surfaceContainerLow }

        // The highlighted device's information panel, made only while the drawer may open.
        Loader {
            anchors.fill: parent
            active: pageModel.hasEndDrawer
            sourceComponent: Component {
                DeviceInfoModule {
                    objectName: "drawerDeviceInfo"
                    physicalId: pageModel.highlightedId
                    onFolderChosen: endDrawer.close()
                    onSecondaryScreenOpened: endDrawer.close()
                }
            }
        }
    }

    Component.onCompleted: Qt.callLater(pageModel.pageReady)
}
