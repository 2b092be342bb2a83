import QtQuick
import Ferlo

// Greys its content while one of the control's enabling on/off nodes is off:
// drawn at 75 % opacity in shades of grey, fading between the looks in 333 ms.
// Only the look changes: the content still takes input. Qt Quick's software
// renderer runs no shaders: there the content is only faded, to half.
Item {
    id: disabler

    property string physicalId
    property var enablerPaths: []
    property Component content
    readonly property bool enabledLook: enablers.enabled
    readonly property alias item: look.item

    implicitWidth: look.implicitWidth
    implicitHeight: look.implicitHeight

    NodeEnablers {
        id: enablers
        physicalId: disabler.physicalId
        enablerPaths: disabler.enablerPaths
    }

    Loader {
        id: look
        objectName: "disablerContent"

        // 0 plain .. 1 greyed.
        property real grey: enablers.enabled ? 0 : 1
        Behavior on grey { NumberAnimation { duration: 333 } }

        anchors.fill: parent
        sourceComponent: disabler.content
        readonly property bool shaders: GraphicsInfo.api !== GraphicsInfo.Software
        opacity: 1 - (shaders ? 0.25 : 0.5) * grey
        layer.enabled: shaders && grey > 0
        layer.effect: ShaderEffect {
            property real amount: look.grey
            fragmentShader: "qrc:/shaders/greyscale.frag.qsb"
        }
    }
}
