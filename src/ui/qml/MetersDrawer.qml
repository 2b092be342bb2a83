import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The level meters strip: inputs on the left, outputs on the right, with
// marks at -12 and -3 dB; a half turns to the error colours while it clips.
Item {
    id: strip
    objectName: "metersStrip"

    property string physicalId
    // The meters always come from the device's system folder, whatever is given.
    property string folderPath: "root\\sys"
    property var scheme: Theme.scheme

    MetersModel {
        id: meters
        physicalId: strip.physicalId
    }

    readonly property bool hasInputs: !meters.empty && meters.inputs.count > 0
    readonly property bool hasOutputs: !meters.empty && meters.outputs.count > 0

    visible: hasInputs || hasOutputs
    implicitHeight: visible ? Math.max(inputPart.implicitHeight, outputPart.implicitHeight) + 2 : 0

    Rectangle { width: parent.width; height: 1; color: strip.scheme.outlineVariant }
    Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: strip.scheme.outlineVariant }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        spacing: 0

        MeterPart {
            id: inputPart
            objectName: "inputMeters"
            visible: strip.hasInputs
            Layout.fillHeight: true
            Layout.preferredWidth: strip.hasOutputs ? strip.width / 2 : strip.width
            label: Screens.texts.metersIn
            group: meters.inputs
            fractions: meters.inputFractions
            model: meters
            scheme: strip.scheme
            ruleBefore: false
        }

        MeterPart {
            id: outputPart
            objectName: "outputMeters"
            visible: strip.hasOutputs
            Layout.fillHeight: true
            Layout.fillWidth: true
            label: Screens.texts.metersOut
            group: meters.outputs
            fractions: meters.outputFractions
            model: meters
            scheme: strip.scheme
            ruleBefore: true
        }
    }
}
