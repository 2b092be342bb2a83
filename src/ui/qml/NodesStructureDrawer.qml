import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The layout of a folder of the device's tree: tabs with the selected tab's
// content, collapsible sections, and runs of controls, recursively.
ColumnLayout {
    id: structure
    objectName: "nodesStructure"

    property string physicalId
    property string folderPath
    property int level: 0
    property string startPath
    property string endPath
    property var scheme: Theme.scheme
    // The scrolling view this layout is shown in, if any: runs of controls far
    // from its visible area are not made (see NodesSetDrawer).
    property Item viewport: null

    spacing: 4

    StructureModel {
        id: layout
        physicalId: structure.physicalId
        path: structure.folderPath
        level: structure.level
        startPath: structure.startPath
        endPath: structure.endPath
    }

    Repeater {
        model: layout.parts

        Loader {
            id: part
            required property var modelData
            Layout.fillWidth: true
            sourceComponent: {
                switch (modelData.kind) {
                case "structure": return nestedStructure
                case "tabStrip": return tabStrip
                case "tabContent": return tabContent
                case "section": return section
                }
                return controlSet
            }

            Component {
                id: nestedStructure
                // The same layout one level down.
                BoundLoader {
                    properties: ({
                        physicalId: structure.physicalId, folderPath: part.modelData.folder,
                        level: part.modelData.level, startPath: part.modelData.start,
                        endPath: part.modelData.end, scheme: structure.scheme, viewport: structure.viewport
                    })
                    Component.onCompleted: load("NodesStructureDrawer.qml")
                }
            }

            Component {
                id: tabStrip
                ShadedList {
                    objectName: "tabStrip"
                    // What the column lays out: icon tabs need the whole 66 for their underline.
                    implicitHeight: layout.stripHeight
                    model: layout.tabs
                    delegate: HFolder {
                        required property var modelData
                        required property int index
                        physicalId: structure.physicalId
                        path: modelData.path
                        selected: layout.selectedTabs.indexOf(modelData.path) >= 0
                        first: modelData.first
                        last: modelData.last
                        stripHasIcons: layout.stripHeight > 60
                        onSelect: layout.selectTab(modelData.path)
                        onKeyboardFocusChanged: if (keyboardFocus) ListView.view.positionViewAtIndex(index, ListView.Contain)
                    }
                }
            }

            Component {
                id: tabContent
                RowLayout {
                    spacing: 8
                    // Set apart from what follows the tabs by a thin rule on the left.
                    Rectangle {
                        visible: layout.separated
                        Layout.preferredWidth: 2
                        Layout.fillHeight: true
                        Layout.leftMargin: 8
                        color: structure.scheme.outlineVariant
                    }
                    BoundLoader {
                        Layout.fillWidth: true
                        properties: ({
                            physicalId: structure.physicalId, level: 0, scheme: structure.scheme,
                            viewport: structure.viewport
                        })
                        // Made afresh for another selected tab.
                        property string folder: layout.contentFolder
                        onFolderChanged: load("NodesStructureDrawer.qml", {folderPath: folder})
                        Component.onCompleted: load("NodesStructureDrawer.qml", {folderPath: folder})
                    }
                }
            }

            Component {
                id: section
                VFolder {
                    physicalId: structure.physicalId
                    path: part.modelData.folder
                    viewport: structure.viewport
                }
            }

            Component {
                id: controlSet
                NodesSetDrawer {
                    physicalId: structure.physicalId
                    folderPath: part.modelData.folder
                    startPath: part.modelData.start
                    endPath: part.modelData.end
                    viewport: structure.viewport
                }
            }
        }
    }
}
