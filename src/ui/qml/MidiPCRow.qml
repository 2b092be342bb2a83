import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// One entry of a program-change map: its label, an arrow to its program
// change, minus, the number, plus and a button that removes the association
// (or brings it back at program 0). `changed(step)` reports -1, +1 or 0.
Item {
    id: row

    property string label
    property int number: -1
    property var scheme: Theme.scheme
    readonly property bool assigned: number >= 0 && number <= 127

    signal changed(int step)

    implicitHeight: 48
    implicitWidth: layout.implicitWidth

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 6

        Label {
            objectName: "pcRowLabel"
            Layout.preferredWidth: 40
            text: row.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: row.scheme.onSurface
        }

        // Decorative: the entry, linked to its program change.
        Icon {
            name: "arrow_back"
            size: 16
            color: row.scheme.outline
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
            height: 1
            color: row.scheme.outline
        }
        Icon {
            name: "arrow_forward"
            size: 16
            color: row.scheme.outline
        }

        SquaredPushButton {
            objectName: "pcMinus"
            scheme: row.scheme
            icon: "remove"
            enabled: row.assigned
            opacity: enabled ? 1 : 0.38
            Accessible.name: Screens.texts.decreaseValue
            onPress: row.changed(-1)
        }

        Rectangle {
            Layout.preferredWidth: 64
            Layout.preferredHeight: 36
            radius: 8
            color: row.scheme.surfaceContainerHigh
            Label {
                objectName: "pcNumber"
                anchors.centerIn: parent
                text: row.assigned ? Screens.texts.programChangePrefix + row.number : ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: row.scheme.primary
            }
        }

        SquaredPushButton {
            objectName: "pcPlus"
            scheme: row.scheme
            icon: "add"
            enabled: row.assigned
            opacity: enabled ? 1 : 0.38
            Accessible.name: Screens.texts.increaseValue
            onPress: row.changed(1)
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.preferredHeight: 24
            color: row.scheme.outlineVariant
        }

        SquaredPushButton {
            objectName: "pcToggle"
            scheme: row.scheme
            icon: row.assigned ? "delete" : "refresh"
            Accessible.name: row.assigned ? Screens.texts.programChangeRemove : Screens.texts.programChangeRestore
            onPress: row.changed(0)
        }
    }
}
