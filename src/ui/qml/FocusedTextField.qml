import QtQuick
import QtQuick.Controls
import Ferlo

// A one-line field for a value the device may change while the user types.
// It never overwrites what is being typed; the text is submitted when the
// field loses focus (`submitAction(text)` returns whether it was taken), and
// for 5 seconds after that the device's echo does not replace it.
TextField {
    id: field

    // The value from outside (the device's), shown whenever the field may.
    property string value
    property var submitAction: null
    property bool obscureText: false
    property int textAlign: TextInput.AlignLeft
    property string unit
    property var scheme: Theme.scheme

    function redraw() {
        if (!activeFocus && entry.showsOutsideValue())
            text = value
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
    onValueChanged: redraw()

    onActiveFocusChanged: {
        if (activeFocus) {
            if (unit !== "")
                text = entry.enter(text, unit)
            return
        }
        text = entry.leave(text)
        const accepted = typeof submitAction === "function" ? submitAction(text) : true
        if (accepted === false)
            text = value
        redraw()
    }

    FocusedTextModel {
        id: entry
        onRedrawDue: field.redraw()
    }
}
