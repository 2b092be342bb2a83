import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A row of the information panel: its label at the left and its value in the
// right half, as plain text, as a field that writes what is entered, or as a
// field that only answers a tap (Enter, Space and right-click too).
RowLayout {
    id: row

    property string label
    property string value
    // function(text) -> bool; none for a value that is only shown.
    property var submitAction: null
    property var tapAction: null
    property bool obscure: false
    property bool tapOnly: false
    property var scheme: Theme.scheme
    readonly property bool editable: typeof submitAction === "function" || tapOnly

    spacing: 8
    implicitHeight: 40

    Label {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        text: row.label + Screens.texts.rowLabelEnd
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        color: row.scheme.onSurface
    }

    Label {
        objectName: "infoValue"
        visible: !row.editable
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        horizontalAlignment: Text.AlignRight
        text: row.value === "" ? Screens.texts.noValue : row.value
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        color: row.scheme.onSurfaceVariant
    }

    Rectangle {
        visible: row.editable
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 32
        radius: 8
        color: row.scheme.surfaceContainerHigh

        FocusedTextField {
            id: field
            objectName: "infoField"
            visible: !row.tapOnly
            anchors.fill: parent
            leftPadding: 8
            rightPadding: 8
            topPadding: 0
            bottomPadding: 0
            font.pixelSize: 13
            background: null
            value: row.value
            obscureText: row.obscure
            textAlign: TextInput.AlignRight
            scheme: row.scheme
            submitAction: typed => row.submitAction ? row.submitAction(typed) : false
            Accessible.name: row.label

            FocusRing {
                shown: field.activeFocus
                scheme: row.scheme
                radius: 8
            }
        }

        // Tap only: shown, never edited here.
        TextInput {
            objectName: "infoTapValue"
            visible: row.tapOnly
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            readOnly: true
            activeFocusOnPress: false
            echoMode: row.obscure ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            text: row.value
            clip: true
            font.pixelSize: 13
            color: row.scheme.onSurface
        }

        MouseArea {
            objectName: "infoTapArea"
            enabled: row.tapOnly
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: row.tapOnly ? Qt.PointingHandCursor : Qt.IBeamCursor
            onClicked: if (row.tapAction) row.tapAction()
        }

        FocusStop {
            enabled: row.tapOnly
            visible: row.tapOnly
            scheme: row.scheme
            radius: 8
            onActivated: if (row.tapAction) row.tapAction()
        }
    }
}
