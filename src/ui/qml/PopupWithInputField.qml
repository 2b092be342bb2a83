import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// Asks for a text: "Back" closes; "Ok" runs `valueAction(text)` and then
// closes; Enter in the field closes and then runs `valueAction(text)`. Made by
// the window's `showPopupWithInputField`, which passes itself as `appWindow`.
Dialog {
    id: dialog
    objectName: "popupWithInputField"

    property string initialText
    property var valueAction: null
    property var appWindow: null
    // Made for one question: gone once closed.
    property bool destroyOnClose: false
    property var scheme: Theme.scheme
    readonly property alias text: field.text
    // Under the field, what becomes of the text as it is typed (a function of
    // the text, giving the line to show); none: no line.
    property var hintFor: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 16

    // As in the warning dialog: off the window's list as soon as the close starts.
    onAboutToShow: if (appWindow) appWindow.registerDialog(dialog)
    onAboutToHide: if (appWindow) appWindow.unregisterDialog(dialog)
    onOpened: field.forceActiveFocus()
    onClosed: if (destroyOnClose) destroy()
    Component.onDestruction: if (appWindow) appWindow.unregisterDialog(dialog)

    function deliver(text) {
        if (typeof valueAction === "function")
            valueAction(text)
    }

    function takeValue() {
        deliver(field.text)
        close()
    }

    function submitValue() {
        const text = field.text
        close()
        deliver(text)
    }

    component DialogButton: Button {
        id: dialogButton
        flat: true
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing {
            shown: dialogButton.visualFocus
            scheme: dialog.scheme
        }
        contentItem: Label {
            text: dialogButton.text
            font.weight: Font.Medium
            color: dialog.scheme.primary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    background: Rectangle {
        radius: 28
        color: dialog.scheme.surfaceContainerHigh
    }

    header: Item {
        implicitHeight: titleLabel.implicitHeight + 24
        implicitWidth: titleLabel.implicitWidth + 48

        Label {
            id: titleLabel
            objectName: "popupWithInputFieldTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            text: dialog.title
            textFormat: Text.PlainText
            // A title names the item and its device: two lines where it needs them.
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            font.pixelSize: 22
            color: dialog.scheme.onSurface
        }
    }

    contentItem: ColumnLayout {
        spacing: 6

        PopupInputField {
            id: field
            Layout.fillWidth: true
            text: dialog.initialText
            scheme: dialog.scheme
            onAccepted: dialog.submitValue()
        }

        Label {
            objectName: "popupWithInputFieldHint"
            Layout.fillWidth: true
            visible: typeof dialog.hintFor === "function"
            text: visible ? dialog.hintFor(field.text) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: dialog.scheme.onSurfaceVariant
        }
    }

    footer: Item {
        implicitHeight: footerRow.implicitHeight + 24
        implicitWidth: footerRow.implicitWidth + 48

        RowLayout {
            id: footerRow
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 24
            spacing: 8

            DialogButton {
                objectName: "popupWithInputFieldBack"
                text: Screens.texts.back
                onClicked: dialog.close()
            }

            DialogButton {
                objectName: "popupWithInputFieldOk"
                text: Screens.texts.ok
                onClicked: dialog.takeValue()
            }
        }
    }
}
