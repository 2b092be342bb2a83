import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// What a device says about itself and its system settings, in its own
// colours: logo, system folders, name, author and version, alias, Wi-Fi,
// security and the lock password, temperature unit, factory reset and the
// firmware update. Everything is read from the device's tree at each change.
Item {
    id: panel
    objectName: "deviceInfoModule"

    property string physicalId
    property color backgroundColor: "transparent"
    readonly property var appWindow: ApplicationWindow.window
    // The open factory-reset question, if any: it must not run once the panel is gone.
    property var confirmation: null

    // The user chose a system folder.
    signal folderChosen()
    // A screen of the device opened over the page (a drawer must make way).
    signal secondaryScreenOpened()

    DeviceTheme {
        id: theme
        physicalId: panel.physicalId
    }
    readonly property var scheme: theme.scheme

    DeviceInfoModel {
        id: info
        objectName: "deviceInfoModel"
        physicalId: panel.physicalId
    }

    function openPasswordChange() {
        if (!appWindow)
            return
        if (appWindow.openSecondaryScreen(panel.physicalId, passwordChange, true))
            panel.secondaryScreenOpened()
    }

    function chooseFolder(path) {
        info.chooseFolder(path)
        panel.folderChosen()
    }

    function pressFactoryReset() {
        const step = info.pressFactoryReset()
        if (step !== "confirm" || !appWindow)
            return
        confirmation = appWindow.showZetDialog(info.factoryResetTitle, Screens.texts.actionConfirmationMessage,
                                               () => info.confirmFactoryReset(), panel.physicalId)
    }

    Component.onDestruction: if (confirmation) confirmation.confirmAction = null

    Component {
        id: passwordChange
        Flickable {
            implicitWidth: form.implicitWidth
            implicitHeight: form.implicitHeight
            contentHeight: form.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ChangePasswordPopup {
                id: form
                width: parent.width
                physicalId: panel.physicalId
                maximumWidth: panel.appWindow ? panel.appWindow.width - 32 : 304
                scheme: theme.scheme
                onCloseRequested: if (panel.appWindow) panel.appWindow.goBack()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: panel.backgroundColor
    }

    // Keeps the row that has the keyboard's focus in sight.
    Connections {
        target: panel.Window.window
        function onActiveFocusItemChanged() {
            const item = panel.Window.activeFocusItem
            let inside = false
            for (let at = item; at && !inside; at = at.parent)
                inside = at === column
            if (!inside)
                return
            const area = item.mapToItem(scroller.contentItem, 0, 0, item.width, item.height)
            const top = area.y - 8
            const bottom = area.y + area.height + 8
            if (top < scroller.contentY)
                scroller.contentY = Math.max(0, top)
            else if (bottom > scroller.contentY + scroller.height)
                scroller.contentY = Math.max(0, Math.min(bottom - scroller.height,
                                                         scroller.contentHeight - scroller.height))
        }
    }

    Flickable {
        id: scroller
        objectName: "deviceInfoScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 4

            LogoLoader {
                objectName: "deviceInfoLogo"
                Layout.alignment: Qt.AlignHCenter
                physicalId: panel.physicalId
                size: panel.width / 6
                scheme: panel.scheme
            }

            Repeater {
                model: info.folders
                SystemFolderDrawer {
                    objectName: "deviceInfoFolder"
                    Layout.fillWidth: true
                    physicalId: panel.physicalId
                    path: modelData.path
                    highlighted_: modelData.highlighted
                    iconName: modelData.icon !== "" ? modelData.icon : "arrow_back"
                    // Later: choosing rebuilds these rows, this one included.
                    onTap: Qt.callLater(panel.chooseFolder, modelData.path)
                }
            }

            SystemInfoTitle {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: Screens.texts.deviceInfo
                icon: "device_hub"
                scheme: panel.scheme
            }
            SystemInfoElement {
                objectName: "infoNameRow"
                Layout.fillWidth: true
                label: Screens.texts.infoName
                value: info.name
                scheme: panel.scheme
            }
            SystemInfoElement {
                Layout.fillWidth: true
                label: Screens.texts.infoAuthor
                value: info.author
                scheme: panel.scheme
            }
            SystemInfoElement {
                objectName: "infoVersionRow"
                Layout.fillWidth: true
                label: Screens.texts.infoVersion
                value: info.version
                scheme: panel.scheme
            }
            SystemInfoElement {
                objectName: "infoAliasRow"
                visible: info.hasAlias
                Layout.fillWidth: true
                label: Screens.texts.infoAlias
                value: info.alias
                submitAction: text => info.submitAlias(text)
                scheme: panel.scheme
            }

            ColumnLayout {
                objectName: "infoWifiSection"
                visible: info.hasWifi
                Layout.fillWidth: true
                spacing: 4

                SystemInfoTitle {
                    objectName: "infoWifiTitle"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: Screens.texts.wifiConnectivity
                    icon: "wifi"
                    dot: info.wifiDot
                    scheme: panel.scheme
                }
                SystemInfoElement {
                    objectName: "infoSsidRow"
                    Layout.fillWidth: true
                    label: Screens.texts.wifiSsid
                    value: info.wifiSsid
                    submitAction: text => info.submitWifiSsid(text)
                    scheme: panel.scheme
                }
                SystemInfoElement {
                    objectName: "infoWifiPasswordRow"
                    Layout.fillWidth: true
                    label: Screens.texts.wifiPassword
                    value: info.wifiPassword
                    obscure: true
                    submitAction: text => info.submitWifiPassword(text)
                    scheme: panel.scheme
                }
            }

            SystemInfoTitle {
                objectName: "infoSecurityTitle"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: Screens.texts.security
                icon: "lock"
                dot: info.securityDot
                scheme: panel.scheme
            }
            SystemInfoElement {
                objectName: "infoLockRow"
                Layout.fillWidth: true
                label: Screens.texts.lockPassword
                value: info.lockText
                obscure: true
                tapOnly: true
                tapAction: () => panel.openPasswordChange()
                scheme: panel.scheme
            }

            ColumnLayout {
                visible: info.tempUnitPath !== ""
                Layout.fillWidth: true
                spacing: 4

                SystemInfoTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: Screens.texts.localeSettings
                    icon: "settings"
                    scheme: panel.scheme
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: info.tempUnitTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        color: panel.scheme.onSurface
                    }
                    EnumRestrictedDrawer {
                        physicalId: panel.physicalId
                        path: info.tempUnitPath
                        scheme: panel.scheme
                    }
                }
            }

            RowLayout {
                objectName: "infoFactoryReset"
                visible: info.factoryResetPath !== ""
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    text: info.factoryResetTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: panel.scheme.onSurface
                }
                SquaredPushButton {
                    objectName: "factoryResetButton"
                    scheme: panel.scheme
                    icon: "play_arrow"
                    busy: info.factoryResetBusy
                    Accessible.name: Screens.texts.runFactoryReset
                    onPress: panel.pressFactoryReset()

                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: panel.pressFactoryReset()
                    }
                }
            }

            FWUpdateWidget {
                visible: info.hasFirmwareUpdate
                Layout.fillWidth: true
                Layout.topMargin: 12
                physicalId: panel.physicalId
                extension: info.firmwareExtension
                scheme: panel.scheme
            }
        }
    }
}
