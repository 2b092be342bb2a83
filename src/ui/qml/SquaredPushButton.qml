import QtQuick
import QtQuick.Controls
import Ferlo

// A square push button with an icon: a tap emits `press` (not while busy);
// from the start of a long press to its release `repeat` follows every 67 ms.
// While busy a progress bar fills the face. Tab reaches it (unless it is no
// tab stop), Space and Enter press it.
Item {
    id: button

    property string icon
    property bool busy: false
    property var scheme: Theme.scheme
    property color backgroundColour: scheme.surfaceContainerLowest
    property color iconColour: scheme.onSurfaceVariant
    property color borderColour: scheme.outlineVariant
    // Buttons that only repeat what a focused neighbour's keys do need no stop of their own.
    property bool tabStop: true
    // Held past the long-press threshold and not released yet.
    readonly property bool holding: tap.pressed && tap.longHeld

    signal press()
    signal repeat()

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: button.borderColour

        Rectangle {
            id: face
            anchors.centerIn: parent
            width: 38
            height: 38
            radius: 9
            color: button.backgroundColour
            clip: true

            ProgressBar {
                objectName: "squaredPushButtonProgress"
                anchors.fill: parent
                indeterminate: true
                opacity: button.busy ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 333 } }

                background: Rectangle {
                    radius: 9
                    color: button.scheme.primary
                }

                contentItem: Item {
                    clip: true

                    Rectangle {
                        id: stripe
                        width: parent.width * 0.4
                        height: parent.height
                        color: button.scheme.onPrimary
                        opacity: 0.24

                        NumberAnimation on x {
                            from: -stripe.width
                            to: face.width
                            duration: 1000
                            loops: Animation.Infinite
                            running: button.busy
                        }
                    }
                }
            }

            Icon {
                anchors.centerIn: parent
                name: button.icon
                color: button.busy ? button.scheme.onPrimary : button.iconColour
            }
        }
    }

    TapHandler {
        id: tap

        property bool longHeld: false

        longPressThreshold: 0.5
        // The press is the button's alone: a header or tab around it that
        // reacts to taps must not take the same press.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onPressedChanged: if (pressed) longHeld = false
        onLongPressed: longHeld = true
        // A long press is no tap, whatever the release's timing says.
        onTapped: if (!button.busy && !longHeld) button.press()
    }

    FocusStop {
        enabled: button.tabStop
        scheme: button.scheme
        onActivated: if (!button.busy) button.press()
    }

    PressRepeater {
        holding: button.holding
        onRepeat: button.repeat()
    }
}
