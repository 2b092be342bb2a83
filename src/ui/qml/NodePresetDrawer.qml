import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The preset selector: the active preset with its bank, previous and next,
// the controllers' menu and saving (over the active preset or as a new one).
Item {
    id: root

    property string physicalId
    property string path
    property var scheme: Theme.scheme
    property bool saveEnabled: true
    property bool selectEnabled: true
    // The window's dialogs (the name prompt).
    readonly property var appWindow: ApplicationWindow.window

    implicitWidth: control.present ? entryLoader.implicitWidth : 0
    implicitHeight: control.present ? entryLoader.implicitHeight : 0

    PresetModel {
        id: control
        physicalId: root.physicalId
        path: root.path
        onNameWanted: initialText => {
            if (root.appWindow)
                root.appWindow.showPopupWithInputField(initialText, Screens.texts.newPresetName,
                                                       text => control.saveWithName(text))
        }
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
                Rectangle {
                    id: card
                    objectName: "presetCard"

                    readonly property var scheme: theme.scheme

                    implicitWidth: 288
                    implicitHeight: row.implicitHeight + 16
                    radius: 12
                    color: scheme.surfaceContainerLow
                    border.width: 1
                    border.color: scheme.outlineVariant

                    RowLayout {
                        id: row
                        anchors.fill: parent
                        anchors.margins: 8
                        anchors.leftMargin: 12
                        spacing: 2

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            RowLayout {
                                spacing: 4
                                Layout.fillWidth: true

                                Label {
                                    objectName: "presetDescription"
                                    text: control.description !== "" ? control.description : Screens.texts.noValue
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: 12
                                    color: card.scheme.onSurfaceVariant
                                    Layout.fillWidth: true
                                }
                                Icon {
                                    objectName: "linkedMark"
                                    visible: control.linked
                                    name: "link"
                                    size: 14
                                    color: card.scheme.tertiary
                                }
                            }

                            ListSelector {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 28
                                framed: false
                                textSize: 17
                                scheme: card.scheme
                                text: control.faceText
                                rows: wanted ? control.rows : []
                                selectable: root.selectEnabled
                                onEntryChosen: name => control.chooseEntry(name)
                                onStepped: direction => direction < 0 ? control.previous() : control.next()
                            }
                        }

                        IconButton {
                            objectName: "listSelectorPrevious"
                            focusPolicy: Qt.NoFocus  // the face's arrow keys do it
                            iconName: "chevron_left"
                            scheme: card.scheme
                            enabled: root.selectEnabled
                            onClicked: control.previous()
                        }
                        IconButton {
                            objectName: "listSelectorNext"
                            focusPolicy: Qt.NoFocus
                            iconName: "chevron_right"
                            scheme: card.scheme
                            enabled: root.selectEnabled
                            onClicked: control.next()
                        }

                        Rectangle {
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 32
                            color: card.scheme.outlineVariant
                        }

                        ParameterMenuButton {
                            visible: control.moreShown
                            scheme: card.scheme
                            entries: menuWanted ? control.menuEntries : []
                            onChosen: key => control.choose(key)
                        }

                        // The framed save symbol and its menu.
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 10
                            color: "transparent"
                            border.width: 1
                            border.color: saveButton.enabled
                                          ? card.scheme.outline
                                          : Qt.rgba(card.scheme.onSurface.r, card.scheme.onSurface.g,
                                                    card.scheme.onSurface.b, 0.12)

                            ParameterMenuButton {
                                id: saveButton
                                objectName: "presetSaveButton"
                                anchors.fill: parent
                                iconName: "save"
                                scheme: card.scheme
                                enabled: root.saveEnabled
                                entries: menuWanted ? control.saveEntries : []
                                onChosen: key => control.chooseSave(key)
                            }
                        }
                    }
                }
            }
        }
    }
}
