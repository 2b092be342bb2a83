import QtQuick
import QtQuick.Layouts
import Ferlo

// Over the chart while the machine waits for the beans, with a button that
// starts the roast by hand.
Rectangle {
    id: root
    objectName: "roasterLoadingPanel"

    property var roaster
    property var scheme: Theme.scheme

    implicitWidth: 304
    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: scheme.surfaceContainerHigh
    border.width: 1
    border.color: scheme.outlineVariant

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            spacing: 6
            Icon { name: "coffee"; size: 20; color: root.scheme.primary }
            Text {
                text: Screens.texts.roasterLoading
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: root.scheme.onSurface
            }
        }
        RowLayout {
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: Screens.texts.roasterLoadingHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: root.scheme.onSurfaceVariant
            }
            SquaredPushButton {
                objectName: "roasterLoadingStart"
                icon: "play_arrow"
                iconColour: root.scheme.primary
                scheme: root.scheme
                onPress: root.roaster.startRoasting()
            }
        }
    }
}
