import QtQuick
import QtQuick.Controls
import Ferlo

// The "more" button of a parameter card and its menu. Entries are
// [{label, key, icon, enabled}]; `chosen(key)` reports the choice. A small dot
// marks a value that differs from its default. Bind `entries` behind
// `menuWanted` (`entries: menuWanted ? model.menuEntries : []`): a card's
// entries are made again whenever its value moves, and only an open menu
// needs them.
IconButton {
    id: button
    objectName: "parameterMenuButton"

    property var entries: []
    property bool dot: false
    // Extra content at the end of the menu (a panel that is not an entry).
    property Component extra

    signal chosen(string key)

    iconName: "more_vert"
    onClicked: openMenu()

    // Also for a right-click anywhere on the card. The menu is made at its
    // first opening, and what it holds at the end only while it is open: a
    // device view has hundreds of these buttons and few menus are ever opened.
    property Menu menu: null
    // From the moment the menu is asked for until it has closed.
    property bool menuWanted: false

    function openMenu() {
        menuWanted = true
        if (!menu)
            menu = menuComponent.createObject(button)
        menu.open()
    }

    Rectangle {
        objectName: "parameterMenuDot"
        visible: button.dot
        width: 6
        height: 6
        radius: 3
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        color: button.scheme.primary
    }

    Component {
        id: menuComponent
        Menu {
            id: menu
            objectName: "parameterMenu"
            onClosed: button.menuWanted = false
            y: button.height
            // Wide enough for a panel at the end (the link editor is 280 wide).
            width: Math.max(260, extraLoader.item ? extraLoader.item.implicitWidth + leftPadding + rightPadding : 0)

            Repeater {
                model: button.entries
                MenuItem {
                    required property var modelData
                    objectName: "menuEntry_" + modelData.key
                    enabled: modelData.enabled !== false
                    contentItem: MenuActionElement {
                        label: modelData.label
                        icon: modelData.icon
                        active: modelData.enabled !== false
                        scheme: button.scheme
                        colour: modelData.highlighted === true ? button.scheme.primary : button.scheme.onSurface
                    }
                    onTriggered: button.chosen(modelData.key)
                }
            }

            Loader {
                id: extraLoader
                active: button.extra !== null && button.menuWanted
                sourceComponent: button.extra
                // A panel that can close the menu says so with `closeRequested`.
                onLoaded: if (item.closeRequested) item.closeRequested.connect(menu.close)
            }
        }
    }
}
