import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The control of a real-valued parameter: description, value as editable
// text, a slider along the node's curve, optional step buttons and a menu.
// A parameter the user cannot change shows as a line of text over a fill.
Item {
    id: root
    objectName: "nodeFloatDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme
    // A minus button before and a plus button after the slider.
    property bool stepButtons: false
    property bool noMenu: false
    // Entries the caller adds to the menu: [{label, key, icon, callback}];
    // a chosen one calls its callback and emits `extraOptionChosen(key)`.
    property var extraMenuOptions: []
    // Drawn at the end of the title row in place of the link mark.
    property Component trailing: null
    // The card's width where there is less room than a page column gives.
    property int cardWidth: 288

    signal extraOptionChosen(string key)

    implicitWidth: model.exists ? entry.implicitWidth : 0
    implicitHeight: model.exists ? entry.implicitHeight : 0

    FloatControlModel {
        id: model
        physicalId: root.physicalId
        path: root.path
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
        visible: model.exists
        physicalId: root.physicalId
        path: root.path
        scheme: theme.scheme
        content: model.readOnly ? readOnlyCard : editableCard
    }

    Component {
        id: readOnlyCard
        ParameterContainerReadOnly {
            objectName: "floatReadOnlyCard"
            scheme: theme.scheme
            title: model.title
            valueText: model.valueText
            position: model.position
        }
    }

    Component {
        id: editableCard
        ParameterContainerSlim {
            objectName: "floatCard"
            implicitWidth: root.cardWidth
            scheme: theme.scheme
            title: model.title
            textField: valueField
            linked: model.linked
            trailing: root.trailing
            separator: !root.stepButtons
            menu: root.noMenu ? null : menuButton
            body: sliderRow
        }
    }

    Component {
        id: valueField
        FocusedTextField {
            objectName: "floatValueField"
            scheme: theme.scheme
            value: model.valueText
            unit: model.unit
            font.pixelSize: 13
            submitAction: text => model.submitText(text)
        }
    }

    Component {
        id: sliderRow
        RowLayout {
            spacing: 4

            SquaredPushButton {
                objectName: "floatStepDown"
                visible: root.stepButtons
                tabStop: false  // the slider's arrow keys step
                scheme: theme.scheme
                icon: "remove"
                Accessible.name: Screens.texts.decreaseValue
                onPress: model.step(-1)
                onRepeat: model.step(-1)
            }

            Slider {
                id: slider
                objectName: "floatSlider"
                Layout.fillWidth: true
                from: 0
                to: 1
                live: true
                // The model's position, the pending value included: shown at once.
                value: model.position
                onMoved: model.moveSlider(position)
                // An arrow key is one step, as on the step buttons: a hundredth of the travel.
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Left || event.key === Qt.Key_Down)
                        model.step(-1)
                    else if (event.key === Qt.Key_Right || event.key === Qt.Key_Up)
                        model.step(1)
                    else
                        return
                    event.accepted = true
                }

                background: Rectangle {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: slider.availableWidth
                    height: 4
                    radius: 2
                    color: theme.scheme.surfaceContainerHighest

                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: theme.scheme.primary
                    }
                }

                handle: Rectangle {
                    objectName: "floatSliderHandle"
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    implicitWidth: 20
                    implicitHeight: 20
                    radius: 10
                    color: theme.scheme.primary
                    border.width: slider.pressed ? 3 : 0
                    border.color: theme.scheme.primaryContainer

                    FocusRing {
                        shown: slider.visualFocus
                        scheme: theme.scheme
                        radius: width / 2
                    }
                }
            }

            SquaredPushButton {
                objectName: "floatStepUp"
                visible: root.stepButtons
                tabStop: false
                scheme: theme.scheme
                icon: "add"
                Accessible.name: Screens.texts.increaseValue
                onPress: model.step(1)
                onRepeat: model.step(1)
            }
        }
    }

    Component {
        id: menuButton
        ParameterMenuButton {
            scheme: theme.scheme
            entries: menuWanted ? model.menuEntries : []
            dot: model.dot
            extra: model.linkable ? linkPanel : null
            onChosen: key => model.choose(key)
        }
    }

    // The multi-control link editor, framed, at the end of the menu. Taps on
    // its background neither choose an entry nor close the menu.
    Component {
        id: linkPanel
        Rectangle {
            id: linkFrame
            objectName: "linkPanel"
            signal closeRequested()
            implicitWidth: 280
            implicitHeight: linkWidget.implicitHeight
            width: 280
            radius: 12
            color: theme.scheme.surfaceContainerLow
            border.width: 1
            border.color: theme.scheme.outlineVariant

            MouseArea {
                anchors.fill: parent
            }

            // By file: the editor holds float controls of its own.
            BoundLoader {
                id: linkWidget
                width: parent.width
                source: "MultiControlLinkWidget.qml"
                properties: ({physicalId: root.physicalId, path: root.path, scheme: theme.scheme})
                onLoaded: item.closeRequested.connect(linkFrame.closeRequested)
            }
        }
    }
}
