import QtQuick
import QtQuick.Layouts
import Ferlo

// Over the chart while the machine pre-heats: the pre-heating probe's
// temperature, the probe to heat by and the target to reach.
Rectangle {
    id: root
    objectName: "roasterPreheatPanel"

    property string physicalId
    property string path
    property var roaster
    property var scheme: Theme.scheme

    implicitWidth: Math.min(360, column.implicitWidth + 24)
    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: scheme.surfaceContainerHigh
    border.width: 1
    border.color: scheme.outlineVariant

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6

        RowLayout {
            spacing: 6
            Icon { name: "thermostat"; size: 20; color: root.scheme.primary }
            Text {
                text: Screens.texts.roasterPreheating
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: root.scheme.onSurface
            }
        }
        Text {
            text: Screens.texts.roasterActualTemperature
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: root.scheme.onSurfaceVariant
        }
        RowLayout {
            spacing: 12
            Text {
                objectName: "roasterPreheatTemperature"
                text: root.roaster ? root.roaster.preheatTemperatureText : ""
                textFormat: Text.PlainText
                font.pixelSize: 22
                color: root.scheme.onSurface
            }
            EnumRestrictedDrawer {
                physicalId: root.physicalId
                path: root.path + "\\rc_fld\\pre_probe"
                scheme: root.scheme
            }
        }
        NodeFloatDrawer {
            Layout.fillWidth: true
            Layout.preferredWidth: 280
            physicalId: root.physicalId
            path: root.path + "\\rc_fld\\pre_set"
            stepButtons: true
            noMenu: true
            scheme: root.scheme
        }
    }
}
