import QtQuick
import Ferlo

// A thin turning ring over its child while an operation runs: in the primary
// colour when active, gone otherwise, fading between the two in 333 ms.
Item {
    id: indicator

    default property alias content: holder.data
    readonly property Item child: holder.children.length > 0 ? holder.children[0] : null
    property bool active: false
    property var scheme: Theme.scheme

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: child ? child.implicitHeight : 0

    Item {
        id: holder
        anchors.fill: parent
    }

    Canvas {
        id: ring
        objectName: "operationRing"
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height)
        height: width
        opacity: indicator.active ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 333 } }

        readonly property color colour: indicator.scheme.primary
        onColourChanged: requestPaint()
        onWidthChanged: requestPaint()

        onPaint: {
            const context = getContext("2d")
            context.reset()
            const lineWidth = 2
            context.lineWidth = lineWidth
            context.lineCap = "round"
            context.strokeStyle = colour
            context.beginPath()
            context.arc(width / 2, height / 2, (width - lineWidth) / 2, 0, Math.PI * 1.5)
            context.stroke()
        }

        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: ring.visible
        }
    }
}
