import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The card of an editable parameter, at most 288 wide: a title row (title,
// optional text field, trailing element or link mark) over a body row (the
// body, a thin rule, the menu).
Rectangle {
    id: card

    property string title
    property Component textField
    property Component body
    property Component trailing
    property Component menu
    property bool linked: false
    property bool separator: true
    property var scheme: Theme.scheme

    implicitWidth: 288
    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: scheme.surfaceContainerLow
    border.width: 1
    border.color: scheme.outlineVariant

    // As on a desktop: a right-click on the card opens its menu.
    TapHandler {
        objectName: "cardRightClick"
        acceptedButtons: Qt.RightButton
        onTapped: {
            if (menuLoader.item && typeof menuLoader.item.openMenu === "function")
                menuLoader.item.openMenu()
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 12
        spacing: 2

        RowLayout {
            visible: card.title !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            spacing: 4

            Label {
                objectName: "parameterTitle"
                text: card.title + (card.textField ? Screens.texts.titleSeparator : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                color: card.scheme.onSurfaceVariant
                // Without a text field the title takes the row, cut when too long.
                Layout.fillWidth: !card.textField
                Layout.maximumWidth: card.textField ? card.width * 0.55 : -1
            }

            Loader {
                active: card.textField !== null
                visible: active
                sourceComponent: card.textField
                Layout.fillWidth: true
            }

            Loader {
                active: card.trailing !== null
                visible: active
                sourceComponent: card.trailing
            }

            Icon {
                objectName: "linkedMark"
                visible: card.trailing === null && card.linked
                name: "link"
                size: 16
                color: card.scheme.tertiary
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            Loader {
                sourceComponent: card.body
                Layout.fillWidth: true
            }

            Rectangle {
                visible: card.separator && card.menu !== null
                Layout.preferredWidth: 1
                Layout.preferredHeight: 24
                color: card.scheme.outlineVariant
            }

            Loader {
                id: menuLoader
                active: card.menu !== null
                visible: active
                sourceComponent: card.menu
            }
        }
    }
}
