import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A parameter that selects one entry of a list in device memory: the
// description over previous, face and next, and the controllers' menu.
Item {
    id: root

    property string physicalId
    property string path
    property var scheme: Theme.scheme
    // The window, which opens the list's screen.
    readonly property var appWindow: ApplicationWindow.window

    implicitWidth: control.present ? entryLoader.implicitWidth : 0
    implicitHeight: control.present ? entryLoader.implicitHeight : 0

    NodeParListModel {
        id: control
        physicalId: root.physicalId
        path: root.path
        onListWanted: listPath => {
            if (root.appWindow)
                root.appWindow.openItemList(root.physicalId, listPath)
        }
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }

    Loader {
        id: entryLoader
        width: root.width
        active: control.present
        sourceComponent: AnimatedNodeEntry {
            physicalId: root.physicalId
            path: root.path
            scheme: theme.scheme
            content: Component {
                ParameterContainerSlim {
                    objectName: "nodeParListCard"
                    scheme: theme.scheme
                    title: control.description
                    linked: control.linked
                    separator: true
                    body: Component {
                        RowLayout {
                            spacing: 2

                            IconButton {
                                objectName: "listSelectorPrevious"
                                focusPolicy: Qt.NoFocus  // the face's arrow keys do it
                                iconName: "chevron_left"
                                scheme: theme.scheme
                                onClicked: control.previous()
                            }
                            ListSelector {
                                Layout.preferredWidth: 116
                                Layout.preferredHeight: 36
                                scheme: theme.scheme
                                text: control.faceText
                                rows: wanted ? control.rows : []
                                onEntryChosen: name => control.chooseEntry(name)
                                onStepped: direction => direction < 0 ? control.previous() : control.next()
                            }
                            IconButton {
                                objectName: "listSelectorNext"
                                focusPolicy: Qt.NoFocus
                                iconName: "chevron_right"
                                scheme: theme.scheme
                                onClicked: control.next()
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                    // "Open list", then the controllers.
                    menu: control.menuEntries.length > 0 ? menuComponent : null

                    Component {
                        id: menuComponent
                        ParameterMenuButton {
                            scheme: theme.scheme
                            entries: menuWanted ? control.menuEntries : []
                            onChosen: key => control.choose(key)
                        }
                    }
                }
            }
        }
    }
}
