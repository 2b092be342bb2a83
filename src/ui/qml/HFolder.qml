import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.impl
import Ferlo

// One tab of a tab strip: an icon box in a chain (icon style) or a rounded
// box with the folder's power switch (standard style).
Item {
    id: tab
    objectName: "tab_" + path

    property string physicalId
    property string path
    property bool selected: false
    property bool first: false
    property bool last: false
    // Standard tabs in a strip with icon tabs sit a little lower.
    property bool stripHasIcons: false

    signal select()

    // The keyboard is on this tab: the strip brings it into view.
    readonly property bool keyboardFocus: look.item !== null && look.item.keyboardFocus

    TabModel {
        id: model
        physicalId: tab.physicalId
        path: tab.path
    }

    DeviceTheme {
        id: tabTheme
        physicalId: tab.physicalId
        nodePath: tab.path
    }

    readonly property var scheme: tabTheme.scheme

    function run(gesture) {
        if (gesture.select)
            tab.select()
        if (gesture.toggle)
            model.toggle()
    }

    visible: model.exists
    implicitWidth: !model.exists ? 0 : model.iconStyle ? 56 : Math.max(40, (look.item && look.item.rowWidth) || 0) + 24
    implicitHeight: !model.exists ? 0 : model.iconStyle ? 66 : 60
    width: implicitWidth
    height: implicitHeight

    // Only the style in use is made: a strip of sixteen tabs would otherwise
    // keep sixteen hidden copies of the other one, walked at every frame.
    Loader {
        id: look
        anchors.fill: parent
        active: model.exists
        sourceComponent: model.iconStyle ? iconLook : standardLook
    }

    // --- icon style
    Component {
        id: iconLook

        Item {
            readonly property bool keyboardFocus: iconStop.activeFocus

            Row {
                id: chain
                y: 4
                Rectangle {
                    width: 8
                    height: 2
                    anchors.verticalCenter: box.verticalCenter
                    color: tab.first ? "transparent" : tab.scheme.outlineVariant
                }
                Rectangle {
                    id: box
                    objectName: "tabBox"
                    width: 40
                    height: 40
                    radius: 9
                    color: model.on ? tab.scheme.primary
                                    : Qt.rgba(tab.scheme.onSurface.r, tab.scheme.onSurface.g, tab.scheme.onSurface.b, 12 / 255)
                    Behavior on color { ColorAnimation { duration: 333 } }

                    // Tinted when the image is loaded or the colour changes, on the
                    // CPU: no shader, so it draws with every renderer.
                    ColorImage {
                        id: glyph
                        objectName: "tabGlyph"
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        source: model.icon
                        sourceSize: Qt.size(52, 52)
                        color: model.on ? tab.scheme.onPrimary : tab.scheme.onSurfaceVariant
                    }

                    MouseArea {
                        objectName: "tabBoxArea"
                        anchors.fill: parent
                        onClicked: tab.run(model.tapGesture(tab.selected))
                        onPressAndHold: tab.run(model.longPressGesture())
                    }

                    FocusStop {
                        id: iconStop
                        scheme: tab.scheme
                        onActivated: tab.run(model.tapGesture(tab.selected))
                    }
                }
                Rectangle {
                    width: 8
                    height: 2
                    anchors.verticalCenter: box.verticalCenter
                    color: tab.last ? "transparent" : tab.scheme.outlineVariant
                }
            }

            Label {
                anchors.top: chain.bottom
                anchors.topMargin: 2
                anchors.horizontalCenter: chain.horizontalCenter
                width: 54
                horizontalAlignment: Text.AlignHCenter
                text: model.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 10
                color: model.on ? tab.scheme.onSurface : tab.scheme.onSurfaceVariant
                opacity: model.on ? 1 : 0.6
            }

            Rectangle {
                objectName: "tabUnderline"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: chain.horizontalCenter
                width: 32
                height: 2
                radius: 1
                color: tab.scheme.primary
                opacity: tab.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 333 } }
            }
        }

    }

    // --- standard style
    Component {
        id: standardLook

        Item {
            readonly property bool keyboardFocus: standardStop.activeFocus
            readonly property real rowWidth: standardRow.implicitWidth

            Rectangle {
                id: standardBox
                objectName: "tabStandardBox"
                x: 4
                y: 4 + (tab.stripHasIcons ? 6 : 0)
                width: parent.width - 8
                height: 49 - (tab.stripHasIcons ? 6 : 0)
                radius: 12
                border.width: 1
                border.color: tab.scheme.outlineVariant
                color: tab.selected ? tab.scheme.primaryContainer : tab.scheme.surfaceContainerLow
                Behavior on color { ColorAnimation { duration: 333 } }

                TapHandler {
                    onTapped: tab.select()
                }

                FocusStop {
                    id: standardStop
                    scheme: tab.scheme
                    radius: 12
                    onActivated: tab.select()
                }

                RowLayout {
                    id: standardRow
                    anchors.centerIn: parent
                    spacing: 6

                    OnOffSwitch {
                        physicalId: tab.physicalId
                        folderPath: tab.path
                        scheme: tab.scheme
                    }
                    Label {
                        objectName: "tabTitle"
                        Layout.minimumWidth: 40
                        horizontalAlignment: Text.AlignHCenter
                        text: model.title
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: tab.selected ? Font.Medium : Font.Normal
                        color: tab.selected ? tab.scheme.onPrimaryContainer : tab.scheme.onSurfaceVariant
                    }
                }
            }

            Rectangle {
                anchors.horizontalCenter: standardBox.horizontalCenter
                y: standardBox.y + standardBox.height + (tab.selected ? 3 : 1)
                width: 32
                height: tab.selected ? 3 : 0
                radius: 1.5
                color: tab.scheme.primary
                Behavior on height { NumberAnimation { duration: 333 } }
            }
        }
    }
}
