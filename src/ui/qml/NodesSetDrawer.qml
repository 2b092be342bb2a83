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
    // The scrolling view the set is shown in, if any. A set far from its
    // visible area makes no controls and holds their place with the height
    // they had, or an estimate before they were first made: a device of a
    // thousand controls costs what the screen shows, not what it holds.
    property Item viewport: null
    property bool made: viewport === null
    property real madeHeight: -1
    // Decided only once the view has been laid out: before, every set seems
    // to be at the top.
    property bool placed: false

    // How far the set is from the visible area, in pixels (0: inside it);
    // it follows the view's scrolling and whatever moves the set in it.
    readonly property real distance: {
        if (!viewport || !placed)
            return 0
        const watched = [viewport.contentY, viewport.height, viewport.contentHeight, set.y, set.height]
        const top = set.mapToItem(viewport.contentItem, 0, 0).y
        return Math.max(0, top - (viewport.contentY + viewport.height), viewport.contentY - (top + set.height))
    }
    // After the change has gone round: making or releasing moves the set's height.
    onDistanceChanged: Qt.callLater(() => { if (set) set.updateMade() })
    function updateMade() {
        if (!viewport || !placed)
            return
        if (!made && distance <= viewport.height / 4) {
            made = true
        } else if (made && distance > 3 * viewport.height) {
            madeHeight = flow.implicitHeight
            made = false
        }
    }
    Connections {
        target: set.viewport && !set.placed ? set.Window.window : null
        function onFrameSwapped() {
            set.placed = true
            set.updateMade()
        }
    }

    readonly property int columns: Math.max(1, Math.floor((width + flow.spacing) / (288 + flow.spacing)))
    readonly property real estimatedHeight:
        Math.ceil(controlSet.controls.length / columns) * (kEstimatedCardHeight + flow.spacing) - flow.spacing
    readonly property real kEstimatedCardHeight: 84

    implicitHeight: made ? flow.implicitHeight : Math.max(0, madeHeight >= 0 ? madeHeight : estimatedHeight)
    // The first height is there at once (see AnimatedChange). In a scrolling
    // view the set's height stays unanimated: the place held for controls not
    // made gives way to them at once, and the controls animate their own size.
    property bool settled: false
    Component.onCompleted: Qt.callLater(() => { if (set) set.settled = true })
    Behavior on implicitHeight {
        enabled: set.settled && set.viewport === null
        NumberAnimation { duration: 167; easing.type: Easing.InOutQuad }
    }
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
            model: set.made ? controlSet.controls : []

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
