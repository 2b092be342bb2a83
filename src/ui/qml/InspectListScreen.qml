import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Ferlo

// The slots of one list in a device's memory: upload files into free slots,
// download elements to the downloads folder, rename, delete, move and swap
// them, one at a time or all at once, with each row's progress. Escape leaves
// edit mode, else closes the screen; a running transfer finishes on its own.
FocusScope {
    id: screen
    objectName: "inspectListScreen"

    property string physicalId
    property string listPath
    readonly property var appWindow: ApplicationWindow.window
    readonly property var scheme: theme.scheme

    // The row being dragged and how far it went.
    property int dragFrom: -1
    property real dragStartY: 0
    property real dragOffset: 0

    implicitWidth: 600
    implicitHeight: topBar.implicitHeight + rowsView.contentHeight + 24

    function back() {
        if (listModel.editMode)
            listModel.editMode = false
        else if (appWindow)
            appWindow.goBack()
    }

    function confirmDeleteAll() {
        appWindow.showZetDialog(Screens.texts.itemsDeletionTitle, listModel.deleteAllQuestion(),
                                () => listModel.deleteAll(), screen.physicalId)
    }

    function confirmDelete(slot) {
        appWindow.showZetDialog(Screens.texts.itemDeletionTitle, listModel.deleteQuestion(slot),
                                () => listModel.deleteAt(slot), screen.physicalId)
    }

    // An occupied slot is replaced only once the user said so.
    function askUpload(slot) {
        const question = listModel.replaceQuestion(slot)
        if (question === "")
            listModel.uploadAt(slot)
        else
            appWindow.showZetDialog(Screens.texts.itemReplaceTitle, question, () => listModel.uploadAt(slot),
                                    screen.physicalId)
    }

    function askRename(slot) {
        appWindow.showPopupWithInputField(listModel.nameAt(slot), listModel.renameTitle(slot),
                                          text => listModel.renameAt(slot, text),
                                          text => listModel.renamePreview(slot, text))
    }

    // The gap a dragged row lands in: the row it is over, counted after it
    // when it went down.
    function dropGap() {
        const dragged = rowsView.itemAtIndex(dragFrom)
        const rowHeight = dragged && dragged.height > 0 ? dragged.height : 52
        const target = Math.max(0, Math.min(rowsView.count - 1, Math.round(dragFrom + dragOffset / rowHeight)))
        return target > dragFrom ? target + 1 : target
    }

    focus: true
    // Later: a menu that opened the screen hands the focus back to its button as it closes.
    Component.onCompleted: Qt.callLater(screen.forceActiveFocus)
    Keys.onEscapePressed: back()

    InspectListModel {
        id: listModel
        physicalId: screen.physicalId
        path: screen.listPath
        onFilesWanted: (nameFilters, multiple) => {
            fileDialog.nameFilters = nameFilters
            fileDialog.fileMode = multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
            fileDialog.open()
        }
        onFolderWanted: folderDialog.open()
    }

    DeviceTheme {
        id: theme
        physicalId: screen.physicalId
        nodePath: screen.listPath
    }

    FileDialog {
        id: fileDialog
        objectName: "itemListFileDialog"
        // The window the chooser opens over, whenever this comes into one.
        parentWindow: screen.Window.window
        onAccepted: listModel.filesChosen(fileMode === FileDialog.OpenFiles ? selectedFiles : [selectedFile])
        onRejected: listModel.filesChosen([])
    }

    FolderDialog {
        id: folderDialog
        objectName: "itemListFolderDialog"
        // The window the chooser opens over, whenever this comes into one.
        parentWindow: screen.Window.window
        title: Screens.texts.itemsDownloadFolder
        onAccepted: listModel.folderChosen(selectedFolder)
        onRejected: listModel.folderChosen("")
    }

    Rectangle {
        anchors.fill: parent
        color: screen.scheme.surface
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        visible: listModel.present

        RowLayout {
            id: topBar
            Layout.fillWidth: true
            spacing: 4

            IconButton {
                objectName: "itemListBack"
                iconName: "arrow_back"
                scheme: screen.scheme
                onClicked: screen.back()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    objectName: "itemListDeviceName"
                    Layout.fillWidth: true
                    text: listModel.deviceName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: screen.scheme.onSurfaceVariant
                }
                Label {
                    objectName: "itemListTitle"
                    Layout.fillWidth: true
                    text: listModel.description
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 18
                    color: screen.scheme.onSurface
                }
            }
            IconButton {
                objectName: "itemListDeleteAll"
                visible: !listModel.editMode && !listModel.readOnly
                iconName: "delete_sweep"
                scheme: screen.scheme
                enabled: !listModel.updating && listModel.hasElements
                onClicked: screen.confirmDeleteAll()
            }
            IconButton {
                objectName: "itemListDownloadAll"
                visible: !listModel.editMode
                iconName: "download"
                scheme: screen.scheme
                enabled: !listModel.updating && listModel.hasElements
                onClicked: listModel.downloadAll()
            }
            IconButton {
                objectName: "itemListUploadSeveral"
                visible: !listModel.editMode && !listModel.readOnly
                iconName: "upload"
                scheme: screen.scheme
                enabled: !listModel.updating
                onClicked: listModel.uploadSeveral()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: screen.scheme.outlineVariant
        }

        ListView {
            id: rowsView
            objectName: "itemListRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: listModel.rows
            boundsBehavior: Flickable.StopAtBounds
            interactive: screen.dragFrom < 0
            ScrollBar.vertical: ScrollBar {}
            // Room under the last row for the floating button.
            footer: Item {
                width: 1
                height: editButton.visible ? 72 : 0
            }

            delegate: Item {
                id: slotItem

                required property int index
                required property string label
                required property string name
                required property bool empty
                required property real progress
                required property bool canDownload
                required property bool canUpload
                required property bool canRename
                required property bool canRemove
                required property bool canMoveUp
                required property bool canMoveDown

                readonly property bool dragged: screen.dragFrom === index

                width: ListView.view.width
                height: drawer.implicitHeight
                z: dragged ? 10 : 0

                ItemListDrawer {
                    id: drawer
                    width: parent.width
                    height: parent.height
                    y: slotItem.dragged ? screen.dragOffset : 0
                    slot: slotItem.index
                    label: slotItem.label
                    name: slotItem.name
                    empty: slotItem.empty
                    progress: slotItem.progress
                    operationType: listModel.operationType
                    editMode: listModel.editMode
                    showDragHandle: listModel.dragAllowed
                    readOnly: listModel.readOnly
                    canDownload: slotItem.canDownload
                    canUpload: slotItem.canUpload
                    canRename: slotItem.canRename
                    canRemove: slotItem.canRemove
                    canMoveUp: slotItem.canMoveUp
                    canMoveDown: slotItem.canMoveDown
                    raised: slotItem.dragged
                    scheme: screen.scheme

                    onDownloadRequested: listModel.downloadAt(slot)
                    onUploadRequested: screen.askUpload(slot)
                    onRenameRequested: screen.askRename(slot)
                    onRemoveRequested: screen.confirmDelete(slot)
                    // Buttons in edit mode, Ctrl with Up or Down otherwise.
                    onMoveUpRequested: listModel.dragAllowed ? listModel.moveRow(slot, slot - 1) : listModel.moveUp(slot)
                    onMoveDownRequested: listModel.dragAllowed ? listModel.moveRow(slot, slot + 2)
                                                               : listModel.moveDown(slot)
                    onDragStarted: sceneY => {
                        screen.dragFrom = slot
                        screen.dragStartY = sceneY
                        screen.dragOffset = 0
                    }
                    onDragMoved: sceneY => screen.dragOffset = sceneY - screen.dragStartY
                    onDragEnded: {
                        const from = screen.dragFrom
                        const gap = screen.dropGap()
                        screen.dragFrom = -1
                        screen.dragOffset = 0
                        listModel.moveRow(from, gap)
                    }
                }
            }
        }
    }

    // Edit mode, for lists whose rows do not move by dragging.
    RoundButton {
        id: editButton
        objectName: "itemListEditMode"
        visible: listModel.editAllowed
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        anchors.bottomMargin: 20 + conversionCard.height
        width: 56
        height: 56
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: listModel.editMode = !listModel.editMode
        background: Rectangle {
            radius: 16
            color: screen.scheme.primaryContainer
        }
        contentItem: Icon {
            name: listModel.editMode ? "filter_list" : "swap_vert"
            color: screen.scheme.onPrimaryContainer
        }
        FocusRing {
            shown: editButton.visualFocus
            scheme: screen.scheme
            radius: 18
        }
    }

    // The model conversion under way.
    AnimatedChange {
        id: conversionCard
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        shown: listModel.conversionShown
        sourceComponent: Rectangle {
            objectName: "itemListConversionCard"
            width: conversionCard.width
            implicitWidth: conversionCard.width
            implicitHeight: cardRow.implicitHeight + 24
            color: screen.scheme.surfaceContainerHigh

            RowLayout {
                id: cardRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Icon {
                    name: listModel.conversionIcon
                    color: screen.scheme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "conversionTitle"
                        Layout.fillWidth: true
                        text: listModel.conversionTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: screen.scheme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: listModel.conversionSubtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        color: screen.scheme.onSurfaceVariant
                    }
                    ProgressBar {
                        objectName: "conversionProgress"
                        Layout.fillWidth: true
                        from: 0
                        to: 1
                        value: listModel.conversionProgress
                    }
                }
            }
        }
    }
}
