import QtQuick
import QtQuick.Controls
import Ferlo

// The application frame: the main page, the secondary screens laid over it,
// and the notification bar. Shown by the program once the first frame is drawn.
ApplicationWindow {
    id: window

    x: 10
    y: 10
    width: 1280
    height: 720
    minimumWidth: 320
    minimumHeight: 400
    title: Screens.texts.appTitle
    visible: false
    color: Theme.scheme.surface
    palette.window: Theme.scheme.surface
    palette.windowText: Theme.scheme.onSurface
    palette.base: Theme.scheme.surfaceContainerHighest
    palette.text: Theme.scheme.onSurface
    palette.button: Theme.scheme.surfaceContainerHigh
    palette.buttonText: Theme.scheme.primary
    palette.highlight: Theme.scheme.primary
    palette.highlightedText: Theme.scheme.onPrimary
    palette.placeholderText: Theme.scheme.onSurfaceVariant
    palette.mid: Theme.scheme.outlineVariant
    palette.dark: Theme.scheme.outline

    Behavior on color { ColorAnimation { duration: 200 } }

    // Screens above the main page, lowest first, and the dialogs open now.
    property var pages: []
    property var dialogs: []
    readonly property int pageCount: pages.length

    // Opens `content` (a Component) framed as a secondary screen of the device;
    // refused, and logged, while the device's session is not secure.
    function openSecondaryScreen(physicalId, content, custom) {
        if (!Screens.mayOpenSecondaryScreen(physicalId))
            return null
        const page = secondaryPage.createObject(pageLayer, {
            physicalId: physicalId, content: content, custom: custom === true
        })
        pages = pages.concat([page])
        return page
    }

    // --- The item list screen of a device's list (the list controls' "Open list").
    function openItemList(physicalId, listPath) {
        if (!Screens.mayOpenSecondaryScreen(physicalId))
            return null
        const page = itemListPage.createObject(pageLayer, {physicalId: physicalId, listPath: listPath})
        pages = pages.concat([page])
        return page
    }
    // --- End of the item list screen.

    // One step back: the top dialog, else the top screen.
    function goBack() {
        if (dialogs.length > 0) {
            dialogs[dialogs.length - 1].close()
            return true
        }
        if (pages.length === 0)
            return false
        const top = pages[pages.length - 1]
        pages = pages.slice(0, pages.length - 1)
        top.destroy()
        return true
    }

    // Everything above the main page goes, whoever's it is.
    function closeEverything() {
        while (goBack()) {}
    }

    function registerDialog(dialog) {
        dialogs = dialogs.concat([dialog])
    }

    function unregisterDialog(dialog) {
        dialogs = dialogs.filter(d => d !== dialog)
    }

    function showNotification(text, icon) {
        notificationBar.show(text, icon)
    }

    // --- Common dialogs: a warning to confirm, and a text to enter. Each returns
    // the dialog; it is done once the dialog emits `closed`.
    function showZetDialog(title, message, onConfirm, physicalId) {
        const dialog = zetDialog.createObject(window, {
            title: title, message: message, confirmAction: onConfirm,
            physicalId: physicalId === undefined ? "" : physicalId, appWindow: window, destroyOnClose: true
        })
        dialog.open()
        return dialog
    }

    function showPopupWithInputField(initialText, title, onValue, hintFor) {
        const dialog = popupWithInputField.createObject(window, {
            initialText: initialText, title: title, valueAction: onValue, appWindow: window, destroyOnClose: true,
            hintFor: hintFor === undefined ? null : hintFor
        })
        dialog.open()
        return dialog
    }

    Component {
        id: zetDialog
        ZetDialog {}
    }

    Component {
        id: popupWithInputField
        PopupWithInputField {}
    }
    // --- End of the common dialogs.

    MainPage {
        id: mainPage
        anchors.fill: parent
    }

    Item {
        id: pageLayer
        anchors.fill: parent
    }

    Component {
        id: secondaryPage
        SecondaryScreenContainer {}
    }

    Component {
        id: itemListPage
        ItemListPage {}
    }

    // --- The program-change screen, asked for by a controller's menu entry;
    // and words from work that outlives the screens.
    Connections {
        target: ScreenRequests
        function onNotificationRequested(text, icon) {
            window.showNotification(text, icon)
        }
        function onMidiPcScreenRequested(physicalId, path) {
            const page = window.openSecondaryScreen(physicalId, null, false)
            if (!page)
                return
            // The request lives as long as its page.
            const request = midiPcScreenRequest.createObject(page, {physicalId: physicalId, path: path})
            page.content = request.content
        }
    }

    Component {
        id: midiPcScreenRequest
        MidiPcScreenRequest {}
    }
    // --- End of the program-change screen.

    NotificationBar {
        id: notificationBar
    }
}
