import QtQuick
import Ferlo

// The item list of one device's list as a secondary screen: the page holds
// the device and the list, and the screen inside follows them as bindings.
SecondaryScreenContainer {
    id: page
    objectName: "itemListPage"

    property string listPath

    content: Component {
        InspectListScreen {
            physicalId: page.physicalId
            listPath: page.listPath
        }
    }
}
