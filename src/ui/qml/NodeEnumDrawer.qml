import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The control of an enumeration: description, the shown option between
// previous/next arrows (a tap on it lists every option) and a menu. Nothing
// for an enumeration without a choice; text only when the user cannot change it.
Item {
    id: root
    objectName: "nodeEnumDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme
    // The menu's dot stays on whatever the value.
    property bool menuMark: false
    // Entries the caller adds to the menu: [{label, key, icon, callback}];
    // a chosen one calls its callback and emits `extraOptionChosen(key)`.
    property var extraMenuOptions: []
    // Drawn at the end of the title row in place of the link mark.
    property Component trailing: null

    signal extraOptionChosen(string key)

    readonly property bool drawn: model.exists && (model.readOnly || model.shows)

    implicitWidth: drawn ? entry.implicitWidth : 0
    implicitHeight: drawn ? entry.implicitHeight : 0

    EnumControlModel {
        id: model
        physicalId: root.physicalId
        path: root.path
        menuMark: root.menuMark
        extraOptions: (root.extraMenuOptions || []).map(o => ({ label: o.label, key: o.key, icon: o.icon }))
        onExtraChosen: key => {
            for (const option of (root.extraMenuOptions || [])) {
                if (option.key === key && typeof option.callback === "function")
                    option.callback()
            }
            root.extraOptionChosen(key)
        }
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }

    AnimatedNodeEntry {
        id: entry
        width: root.width
        visible: root.drawn
        physicalId: root.physicalId
        path: root.path
        scheme: theme.scheme
        content: model.readOnly ? readOnlyCard : editableCard
    }

    Component {
        id: readOnlyCard
        ParameterContainerReadOnly {
            objectName: "enumReadOnlyCard"
            scheme: theme.scheme
            title: model.title
            valueText: model.value
        }
    }

    Component {
        id: editableCard
        ParameterContainerSlim {
            objectName: "enumCard"
            scheme: theme.scheme
            title: model.title
            linked: model.linked
            trailing: root.trailing
            separator: true
            menu: menuButton
            body: selectorRow
        }
    }

    Component {
        id: selectorRow
        RowLayout {
            spacing: 4

            IconButton {
                objectName: "enumPrevious"
                scheme: theme.scheme
                iconName: "chevron_left"
                Accessible.name: Screens.texts.previousOption
                focusPolicy: Qt.NoFocus  // the value's arrow keys do it
                onClicked: model.previous()
            }

            Item {
                id: face
                objectName: "enumValueFace"
                Layout.fillWidth: true
                Layout.minimumWidth: 48
                Layout.maximumWidth: 116
                Layout.preferredHeight: 36
                implicitWidth: Math.min(116, Math.max(48, valueLabel.implicitWidth + 8))

                ConditionalMarquee {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, implicitWidth)

                    Label {
                        id: valueLabel
                        objectName: "enumValue"
                        text: model.value
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: theme.scheme.primary
                    }
                }

                TapHandler {
                    onTapped: optionsPopup.open()
                }

                FocusStop {
                    id: faceStop
                    scheme: theme.scheme
                    steps: true
                    onActivated: {
                        optionsPopup.returnFocus = faceStop
                        optionsPopup.open()
                    }
                    onStepped: direction => direction < 0 ? model.previous() : model.next()
                }

                EnumOptionsPopup {
                    id: optionsPopup
                    y: face.height
                    scheme: theme.scheme
                    options: wanted ? model.options : []
                    selected: model.value
                    onPicked: option => model.select(option)
                }
            }

            IconButton {
                objectName: "enumNext"
                scheme: theme.scheme
                iconName: "chevron_right"
                Accessible.name: Screens.texts.nextOption
                focusPolicy: Qt.NoFocus
                onClicked: model.next()
            }
        }
    }

    Component {
        id: menuButton
        ParameterMenuButton {
            scheme: theme.scheme
            entries: menuWanted ? model.menuEntries : []
            dot: model.dot
            onChosen: key => model.choose(key)
        }
    }
}
