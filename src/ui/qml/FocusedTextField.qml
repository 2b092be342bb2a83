import QtQuick
import QtQuick.Controls
import Ferlo

// A one-line field for a value the device may change while the user types.
// It never overwrites what is being typed. Enter (either key) submits and
// shows the value that came of it, Escape drops what was typed, and leaving
// the field (Tab, a click elsewhere) submits too: `submitAction(text)` returns
// whether it was taken. Without focus the field shows the value from outside.
TextField {
    id: field

    // The value from outside (the device's).
    property string value
    property var submitAction: null
    property bool obscureText: false
    property int textAlign: TextInput.AlignLeft
    property string unit
    property var scheme: Theme.scheme

    function submit(typed) {
        const accepted = typeof submitAction === "function" ? submitAction(typed) : true
        return accepted !== false
    }

    // Focus stays; the value as it is now, ready to be typed over.
    function showValueForEditing() {
        text = entry.editText(value, unit)
        selectAll()
    }

    horizontalAlignment: textAlign
    echoMode: obscureText ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    inputMethodHints: obscureText ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                  : Qt.ImhNone
    color: scheme.onSurface
    selectionColor: scheme.primary
    selectedTextColor: scheme.onPrimary
    placeholderTextColor: scheme.onSurfaceVariant

    Component.onCompleted: text = value
    onValueChanged: if (!activeFocus) text = value

    onActiveFocusChanged: {
        if (activeFocus) {
            text = entry.enter(text, unit)
            return
        }
        const typed = entry.leave(text)
        if (typeof typed === "string")
            submit(typed)
        text = value
    }

    onTextEdited: entry.edited()
    onAccepted: {
        submit(entry.commit(text))
        showValueForEditing()
    }
    Keys.onEscapePressed: {
        entry.revert()
        showValueForEditing()
    }

    FocusedTextModel {
        id: entry
    }
}
