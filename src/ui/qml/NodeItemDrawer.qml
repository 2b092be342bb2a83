import QtQuick
import Ferlo

// Hands an item parameter to the drawer its type and value call for (the
// colour and tempo controls); every other item draws nothing and takes no space.
Item {
    id: root
    objectName: "nodeItemDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    ItemDispatchModel {
        id: model
        physicalId: root.physicalId
        path: root.path
    }

    BoundLoader {
        id: loader
        width: root.width
        // A drawer not part of this build yet draws nothing rather than failing to load.
        readonly property url wanted: model.source !== "" && model.isAvailable(Qt.resolvedUrl(model.source))
                                      ? Qt.resolvedUrl(model.source) : ""
        active: wanted.toString() !== ""
        source: wanted
        properties: ({physicalId: root.physicalId, path: root.path, scheme: root.scheme})
    }
}
