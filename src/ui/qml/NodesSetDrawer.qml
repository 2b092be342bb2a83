import QtQuick
import QtQuick.Layouts
import Ferlo

// A run of a folder's children, one control per value node, flowing in rows.
// The set follows its nodes; its views are made again only when its list of
// controls or the visibility of the folder's children changes.
Item {
    id: set
    objectName: "set_" + folderPath + "|" + startPath

    property string physicalId
    property string folderPath
    property string startPath
    property string endPath
    readonly property alias rebuilds: controlSet.rebuilds

    implicitHeight: flow.implicitHeight
    Behavior on implicitHeight { NumberAnimation { duration: 167; easing.type: Easing.InOutQuad } }
    clip: true

    ControlSetModel {
        id: controlSet
        physicalId: set.physicalId
        path: set.folderPath
        startPath: set.startPath
        endPath: set.endPath
    }

    DeviceTheme {
        id: folderTheme
        physicalId: set.physicalId
        nodePath: set.folderPath
    }

    Flow {
        id: flow
        width: set.width
        spacing: 8

        Repeater {
            model: controlSet.controls

            WidgetDisabler {
                id: disabler
                required property var modelData
                objectName: "control_" + modelData.path
                physicalId: set.physicalId
                enablerPaths: modelData.enablers
                content: Component {
                    BoundLoader {
                        properties: ({
                            physicalId: set.physicalId, path: disabler.modelData.path, scheme: folderTheme.scheme
                        })
                        Component.onCompleted: load(disabler.modelData.file)
                    }
                }
            }
        }
    }
}
