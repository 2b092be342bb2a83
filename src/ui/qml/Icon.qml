import QtQuick

// A symbol of the Material Icons font, by its ligature name ("wifi", "lock").
Text {
    property string name
    property real size: 24

    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
    Accessible.ignored: true
}
