import QtQuick
import Qt5Compat.GraphicalEffects
import Ferlo

// A device's logo in a circle: the packaged logo until (and unless) the
// device's own image has been fetched. Qt Quick's software renderer runs no
// shaders: there the logo stays square inside its ring.
Item {
    id: logo

    property string physicalId
    property real size: 24
    property var scheme: Theme.scheme

    implicitWidth: 2 * size
    implicitHeight: 2 * size
    width: implicitWidth
    height: implicitHeight

    LogoSourceModel {
        id: logoSource
        physicalId: logo.physicalId
    }

    Item {
        id: face
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: face.width
                height: face.height
                radius: logo.size
            }
        }

        Image {
            anchors.fill: parent
            source: "qrc:/assets/Images/logo_square.png"
            sourceSize: Qt.size(2 * logo.size * 2, 2 * logo.size * 2)
            fillMode: Image.PreserveAspectCrop
            smooth: true
        }

        // Keyed by the address: a new address starts a fresh image.
        Image {
            objectName: "deviceLogo"
            anchors.fill: parent
            source: logoSource.source
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            opacity: status === Image.Ready ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 333 } }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: logo.size
        color: "transparent"
        border.width: 1
        border.color: logo.scheme.outlineVariant
    }
}
