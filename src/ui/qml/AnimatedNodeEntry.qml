import QtQuick
import Qt5Compat.GraphicalEffects
import Ferlo

// A control that follows its node's visibility: hidden while the node is
// invisible, and drawn as a primary-coloured silhouette for a moment when it
// turns visible, fading into its normal look in 333 ms. The content (a
// Component) is made only while shown. Qt Quick's software renderer runs no
// shaders: there the silhouette is the content's box.
Item {
    id: entry

    property string physicalId
    property string path
    property Component content
    property var scheme: Theme.scheme

    implicitWidth: change.implicitWidth
    implicitHeight: change.implicitHeight

    NodeEntry {
        id: node
        physicalId: entry.physicalId
        path: entry.path
    }

    AnimatedChange {
        id: change
        // The content keeps its own width while the box shrinks or grows.
        width: entry.width
        shown: node.shown
        sourceComponent: Component {
            Loader {
                id: look
                objectName: "nodeEntryContent"

                // 1 silhouette .. 0 normal look. Made while flashing, it starts as a silhouette.
                property real flash: node.flashing ? 1 : 0
                Behavior on flash { NumberAnimation { duration: 333 } }

                readonly property bool shaders: GraphicsInfo.api !== GraphicsInfo.Software

                width: Math.max(implicitWidth, entry.width)
                sourceComponent: entry.content
                layer.enabled: shaders && flash > 0
                // The overlay colour's alpha mixes it over the content; the content's own alpha stays.
                layer.effect: ColorOverlay {
                    color: Qt.rgba(entry.scheme.primary.r, entry.scheme.primary.g, entry.scheme.primary.b, look.flash)
                }

                Rectangle {
                    visible: !look.shaders && look.flash > 0
                    z: 1  // over the loaded content
                    anchors.fill: parent
                    color: entry.scheme.primary
                    opacity: look.flash
                }
            }
        }
    }
}
