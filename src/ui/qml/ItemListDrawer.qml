import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// One slot of a list in device memory: its group label and name, the bar of a
// running operation, and the slot's actions (download, delete, rename,
// upload), or in edit mode the arrows that swap it with its neighbours. The
// row takes the keyboard: Enter renames, the context-menu key or a right
// click opens its actions, Ctrl with Up or Down moves it.
FocusScope {
    id: row
    objectName: "itemListRow_" + slot

    property int slot: -1
    property string label
    property string name
    property bool empty: true
    // -1 when the row has no operation.
    property real progress: -1
    property string operationType: "upload"
    property bool editMode: false
    property bool showDragHandle: false
    property bool readOnly: false
    property bool canDownload: false
    property bool canUpload: false
    property bool canRename: false
    property bool canRemove: false
    property bool canMoveUp: false
    property bool canMoveDown: false
    // Lifted while dragged.
    property bool raised: false
    property var scheme: Theme.scheme

    readonly property bool running: progress >= 0 && progress < 1

    signal downloadRequested()
    signal uploadRequested()
    signal renameRequested()
    signal removeRequested()
    signal moveUpRequested()
    signal moveDownRequested()
    // A long press on the text starts a drag; `sceneY` follows the pointer.
    signal dragStarted(real sceneY)
    signal dragMoved(real sceneY)
    signal dragEnded()

    implicitHeight: Math.max(52, content.implicitHeight + 8)
    activeFocusOnTab: true

    function operating(kind) {
        return running && operationType === kind
    }

    // The row's actions in a menu, as they stand now.
    function openActions(atKeyboard) {
        const texts = Screens.texts
        actionsMenu.entries = editMode
                ? [{key: "moveUp", icon: "arrow_upward", on: canMoveUp, words: texts.itemAction_moveUp},
                   {key: "moveDown", icon: "arrow_downward", on: canMoveDown, words: texts.itemAction_moveDown}]
                : readOnly
                  ? [{key: "download", icon: "download", on: canDownload, words: texts.itemAction_download}]
                  : [{key: "download", icon: "download", on: canDownload, words: texts.itemAction_download},
                     {key: "upload", icon: "upload", on: canUpload, words: texts.itemAction_upload},
                     {key: "rename", icon: "edit", on: canRename, words: texts.itemAction_rename},
                     {key: "delete", icon: "delete", on: canRemove, words: texts.itemAction_delete}]
        if (atKeyboard)
            actionsMenu.popup(row, 24, row.height / 2)
        else
            actionsMenu.popup()
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (row.canRename && !row.editMode)
                row.renameRequested()
            else if (row.empty && row.canUpload)
                row.uploadRequested()
            event.accepted = true
        } else if (event.key === Qt.Key_Menu) {
            row.openActions(true)
            event.accepted = true
        } else if ((event.modifiers & Qt.ControlModifier) && event.key === Qt.Key_Up) {
            if (row.canMoveUp)
                row.moveUpRequested()
            event.accepted = true
        } else if ((event.modifiers & Qt.ControlModifier) && event.key === Qt.Key_Down) {
            if (row.canMoveDown)
                row.moveDownRequested()
            event.accepted = true
        }
    }

    Rectangle {
        objectName: "itemListRowBackground"
        anchors.fill: parent
        radius: 8
        color: row.raised ? row.scheme.surfaceContainerHighest : "transparent"
        border.width: row.raised ? 1 : 0
        border.color: row.scheme.outline
    }

    // A right click anywhere on the row opens its actions.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: row.openActions(false)
    }

    FocusRing {
        shown: row.activeFocus
        scheme: row.scheme
        radius: 8
        anchors.margins: 1
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 2

        OperationIndicator {
            visible: !row.editMode
            active: row.operating("download")
            scheme: row.scheme
            IconButton {
                objectName: "itemDownload"
                iconName: "download"
                scheme: row.scheme
                enabled: row.canDownload
                onClicked: row.downloadRequested()
            }
        }
        Rectangle {
            visible: !row.editMode
            Layout.preferredWidth: 1
            Layout.preferredHeight: 28
            color: row.scheme.outlineVariant
        }
        Icon {
            objectName: "itemDragHandle"
            visible: row.showDragHandle
            name: "drag_indicator"
            size: 20
            color: row.scheme.onSurfaceVariant
        }

        Item {
            id: textArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 6
            implicitHeight: textColumn.implicitHeight

            ColumnLayout {
                id: textColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                ConditionalMarquee {
                    Layout.fillWidth: true
                    implicitHeight: nameLabel.implicitHeight
                    Label {
                        id: nameLabel
                        objectName: "itemName"
                        text: row.label
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        color: row.empty ? Qt.rgba(row.scheme.onSurface.r, row.scheme.onSurface.g,
                                                   row.scheme.onSurface.b, 0.38)
                                         : row.scheme.onSurface
                    }
                }
                ZetOpenAnimation {
                    Layout.fillWidth: true
                    open: row.running
                    ProgressBar {
                        objectName: "itemProgress"
                        width: parent ? parent.width : 0
                        from: 0
                        to: 1
                        value: Math.max(0, row.progress)
                    }
                }
            }

            // The text: a tap renames, a long press lifts the row to drag it (lists
            // that move), a right click opens the row's actions.
            MouseArea {
                objectName: "itemTextArea"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                preventStealing: dragging
                property bool dragging: false

                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton) {
                        row.openActions(false)
                        return
                    }
                    row.forceActiveFocus()
                    if (!dragging && row.canRename && !row.editMode)
                        row.renameRequested()
                }
                onPressAndHold: mouse => {
                    if (mouse.button !== Qt.LeftButton || !row.showDragHandle || !row.canUpload)
                        return
                    dragging = true
                    row.dragStarted(mapToItem(null, mouse.x, mouse.y).y)
                }
                onPositionChanged: mouse => {
                    if (dragging)
                        row.dragMoved(mapToItem(null, mouse.x, mouse.y).y)
                }
                onReleased: {
                    if (!dragging)
                        return
                    dragging = false
                    row.dragEnded()
                }
                onCanceled: {
                    if (!dragging)
                        return
                    dragging = false
                    row.dragEnded()
                }
            }
        }

        OperationIndicator {
            visible: !row.editMode && !row.readOnly
            active: row.operating("delete")
            scheme: row.scheme
            IconButton {
                objectName: "itemDelete"
                iconName: "delete"
                scheme: row.scheme
                enabled: row.canRemove
                onClicked: row.removeRequested()
            }
        }
        OperationIndicator {
            visible: !row.editMode && !row.readOnly
            active: row.operating("rename")
            scheme: row.scheme
            IconButton {
                objectName: "itemRename"
                iconName: "edit"
                scheme: row.scheme
                enabled: row.canRename
                onClicked: row.renameRequested()
            }
        }
        OperationIndicator {
            visible: !row.editMode && !row.readOnly
            active: row.operating("upload")
            scheme: row.scheme
            IconButton {
                objectName: "itemUpload"
                iconName: "upload"
                scheme: row.scheme
                enabled: row.canUpload
                onClicked: row.uploadRequested()
            }
        }
        OperationIndicator {
            visible: row.editMode
            active: row.operating("move")
            scheme: row.scheme
            IconButton {
                objectName: "itemMoveDown"
                iconName: "arrow_downward"
                scheme: row.scheme
                enabled: row.canMoveDown
                onClicked: row.moveDownRequested()
            }
        }
        OperationIndicator {
            visible: row.editMode
            active: row.operating("move")
            scheme: row.scheme
            IconButton {
                objectName: "itemMoveUp"
                iconName: "arrow_upward"
                scheme: row.scheme
                enabled: row.canMoveUp
                onClicked: row.moveUpRequested()
            }
        }
    }

    Menu {
        id: actionsMenu
        objectName: "itemActionsMenu"
        width: 220
        // The keys go back to the row (Escape still closes the screen).
        // Later: the menu hands the focus back to where it was as it closes.
        onClosed: Qt.callLater(row.forceActiveFocus)

        // Taken when the menu opens: an action that changes the row must not
        // remake the entry it was chosen from.
        property var entries: []

        Repeater {
            model: actionsMenu.entries
            MenuItem {
                required property var modelData
                objectName: "itemAction_" + modelData.key
                enabled: modelData.on
                contentItem: MenuActionElement {
                    label: modelData.words
                    icon: modelData.icon
                    active: modelData.on
                    scheme: row.scheme
                }
                onTriggered: {
                    actionsMenu.close()
                    switch (modelData.key) {
                    case "download": row.downloadRequested(); break
                    case "upload": row.uploadRequested(); break
                    case "rename": row.renameRequested(); break
                    case "delete": row.removeRequested(); break
                    case "moveUp": row.moveUpRequested(); break
                    case "moveDown": row.moveDownRequested(); break
                    }
                }
            }
        }
    }
}
