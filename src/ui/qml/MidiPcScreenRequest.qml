import QtQuick
import Ferlo

// One opening of the program-change screen: the content the secondary screen
// shows, bound to this request's device and control.
QtObject {
    id: request

    property string physicalId
    property string path

    readonly property Component content: Component {
        MidiPCScreen {
            physicalId: request.physicalId
            path: request.path
        }
    }
}
