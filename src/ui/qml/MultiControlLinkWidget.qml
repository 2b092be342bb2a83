import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The link editor of one parameter, inside its menu: the controllers it can
// be linked to (each with its number of links), or, once linked, the range of
// the link as two float controls with what each end means for the parameter.
Item {
    id: root
    objectName: "multiControlLinkWidget"

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    // The close button: the surrounding menu goes.
    signal closeRequested()

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 16

    MultiControlLinkModel {
        id: links
        physicalId: root.physicalId
        path: root.path
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "linkWidgetHeader"
                Layout.fillWidth: true
                text: links.header
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: Font.Medium
                color: root.scheme.onSurface
            }
            IconButton {
                objectName: "linkWidgetClose"
                scheme: root.scheme
                iconName: "close"
                Accessible.name: Screens.texts.closeMenu
                onClicked: root.closeRequested()
            }
        }

        // Linked: the range, in the controller's terms, and what it means for the parameter.
        ColumnLayout {
            visible: links.linked
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignRight
            spacing: 4

            NodeFloatDrawer {
                objectName: "linkMinControl"
                Layout.fillWidth: true
                cardWidth: root.width - 16  // the editor's inner width: the range texts stay in sight
                physicalId: root.physicalId
                path: links.minPath
                noMenu: true
                trailing: minTrailing
            }
            NodeFloatDrawer {
                objectName: "linkMaxControl"
                Layout.fillWidth: true
                cardWidth: root.width - 16  // the editor's inner width: the range texts stay in sight
                physicalId: root.physicalId
                path: links.maxPath
                noMenu: true
                trailing: maxTrailing
            }
            Button {
                objectName: "removeLinkButton"
                Layout.alignment: Qt.AlignRight
                text: Screens.texts.removeLink
                onClicked: links.removeLink()
                Keys.onReturnPressed: links.removeLink()
                Keys.onEnterPressed: links.removeLink()
            }
        }

        // Not linked: one row per controller.
        Repeater {
            model: links.linked ? [] : links.controllers
            delegate: RowLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                objectName: "linkControllerRow_" + index

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: root.scheme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.activeLinks
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: root.scheme.onSurfaceVariant
                    }
                }
                SquaredPushButton {
                    objectName: "linkButton_" + index
                    scheme: root.scheme
                    icon: "link"
                    enabled: modelData.canLink
                    opacity: enabled ? 1 : 0.38
                    iconColour: root.scheme.primary
                    Accessible.name: Screens.texts.linkButton
                    onPress: links.link(index)
                }
            }
        }
    }

    Component {
        id: minTrailing
        Label {
            objectName: "linkMinText"
            text: links.minText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.scheme.tertiary
        }
    }

    Component {
        id: maxTrailing
        Label {
            objectName: "linkMaxText"
            text: links.maxText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.scheme.tertiary
        }
    }
}
