import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The control of an action: its description over a run button. The button
// ignores taps while the action runs; an action that asks first carries a
// question mark and runs only after the warning is confirmed.
Item {
    id: root
    objectName: "nodeActionDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    readonly property var appWindow: ApplicationWindow.window
    // The open confirmation, if any: it must not run the action once this control is gone.
    property var confirmation: null

    implicitWidth: model.exists ? entry.implicitWidth : 0
    implicitHeight: model.exists ? entry.implicitHeight : 0

    function run() {
        if (model.busy)
            return
        if (!model.needsConfirmation) {
            model.trigger()
            return
        }
        if (!appWindow)
            return
        confirmation = appWindow.showZetDialog(model.title, Screens.texts.actionConfirmationMessage, () => {
            if (model.exists)
                model.trigger()
        }, root.physicalId)
    }

    Component.onDestruction: if (confirmation) confirmation.confirmAction = null

    ActionControlModel {
        id: model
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
        visible: model.exists
        physicalId: root.physicalId
        path: root.path
        scheme: theme.scheme
        content: Component {
            ParameterContainerSlim {
                objectName: "actionCard"
                scheme: theme.scheme
                title: model.title
                linked: model.linked
                separator: true
                body: runRow
            }
        }
    }

    Component {
        id: runRow
        Item {
            implicitHeight: runButton.implicitHeight

            SquaredPushButton {
                id: runButton
                objectName: "actionRunButton"
                scheme: theme.scheme
                icon: "play_arrow"
                iconColour: theme.scheme.primary
                busy: model.busy
                Accessible.name: Screens.texts.runAction
                onPress: root.run()

                Rectangle {
                    objectName: "actionConfirmBadge"
                    visible: model.needsConfirmation
                    width: 16
                    height: 16
                    radius: 8
                    x: parent.width - width / 2 - 2
                    y: -height / 2 + 2
                    color: theme.scheme.primary

                    Label {
                        anchors.centerIn: parent
                        text: Screens.texts.confirmationMark
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        color: theme.scheme.onPrimary
                    }
                }
            }
        }
    }
}
