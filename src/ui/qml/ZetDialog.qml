import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A warning to confirm: "Back" closes it; "Confirm" closes it and then runs
// `confirmAction`. It closes by itself, with every screen above the main page,
// once its device (if it has one) is lost or leaves the secure state. Made by
// the window's `showZetDialog`, which passes itself as `appWindow`.
Dialog {
    id: dialog
    objectName: "zetDialog"

    property string message
    property var confirmAction: null
    property string physicalId
    // The window whose dialog list and "close everything" this dialog joins.
    property var appWindow: null
    // Made for one question: gone once closed.
    property bool destroyOnClose: false
    property var scheme: Theme.warningScheme

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, (parent ? parent.width : 560) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 16

    // Registered while shown, so the window's "back" closes this first. Taken
    // off as the close starts: the window's loop that closes everything counts
    // on the list shrinking at once.
    onAboutToShow: if (appWindow) appWindow.registerDialog(dialog)
    onAboutToHide: if (appWindow) appWindow.unregisterDialog(dialog)
    onClosed: if (destroyOnClose) destroy()
    Component.onDestruction: if (appWindow) appWindow.unregisterDialog(dialog)

    function confirm() {
        const action = confirmAction
        close()
        if (typeof action === "function")
            action()
    }

    SecondaryScreenDeviceHandler {
        physicalId: dialog.physicalId
        onCloseAllRequested: dialog.appWindow ? dialog.appWindow.closeEverything() : dialog.close()
    }

    background: Rectangle {
        radius: 28
        color: dialog.scheme.surfaceContainerHighest
    }

    // A flat button labelled in the warning colour.
    component WarningButton: Button {
        id: warningButton
        flat: true
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing {
            shown: warningButton.visualFocus
            scheme: dialog.scheme
        }
        contentItem: Label {
            text: warningButton.text
            font.weight: Font.Medium
            color: Theme.warning
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    header: Item {
        implicitHeight: headerRow.implicitHeight + 24
        implicitWidth: headerRow.implicitWidth + 48

        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 12

            Icon {
                name: "warning"
                color: Theme.warning
            }

            Label {
                objectName: "zetDialogTitle"
                Layout.fillWidth: true
                text: dialog.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 22
                color: dialog.scheme.onSurface
            }
        }
    }

    contentItem: Label {
        objectName: "zetDialogMessage"
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 14
        color: dialog.scheme.onSurfaceVariant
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

            WarningButton {
                objectName: "zetDialogBack"
                text: Screens.texts.back
                onClicked: dialog.close()
            }

            WarningButton {
                objectName: "zetDialogConfirm"
                text: Screens.texts.confirm
                onClicked: dialog.confirm()
            }
        }
    }
}
