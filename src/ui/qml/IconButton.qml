import QtQuick
import QtQuick.Controls
import Ferlo

// A round, flat button showing one symbol of the icon font. The keyboard
// reaches it with Tab and presses it with Space or Enter.
AbstractButton {
    id: button

    property string iconName
    property color iconColor: scheme.onSurfaceVariant
    property real iconSize: 24
    property var scheme: Theme.scheme

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true

    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    FocusRing {
        shown: button.visualFocus
        scheme: button.scheme
        radius: width / 2
    }

    background: Rectangle {
        radius: width / 2
        color: button.iconColor
        opacity: button.pressed ? 0.16 : button.hovered ? 0.08 : 0
        Behavior on opacity { NumberAnimation { duration: 167 } }
    }

    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.enabled ? button.iconColor
                              : Qt.rgba(button.scheme.onSurface.r, button.scheme.onSurface.g, button.scheme.onSurface.b, 0.38)
    }
}
