import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Ferlo

// The roasts this application kept: opened from its header, a list of past
// roasts (newest first); the chosen one's figures, its CSV and chart saved
// where the user wants, and its bean curve drawn faded behind the live chart.
Rectangle {
    id: card
    objectName: "roastLogCard"

    property QorRoasterModel roaster
    property var scheme: Theme.scheme
    property bool expanded: false
    property string chosen: ""
    property string message: ""
    // What the folder dialog saves: "csv" or "png".
    property string exporting: ""

    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: scheme.surfaceContainerLow
    border.width: 1
    border.color: scheme.outlineVariant

    RoastLogModel {
        id: log
    }

    // A roast that ended is in the list as soon as the machine leaves its phase.
    readonly property string phase: roaster ? roaster.phase : ""
    // Figures in the unit the roaster shows.
    readonly property bool fahrenheit: roaster ? roaster.fahrenheit : false
    onPhaseChanged: log.refresh()
    onExpandedChanged: if (expanded) log.refresh()

    FolderDialog {
        id: folderDialog
        objectName: "roastExportFolderDialog"
        // The window the chooser opens over, whenever this comes into one.
        parentWindow: card.Window.window
        title: Screens.texts.roastExportFolder
        onAccepted: {
            card.message = card.exporting === "png" ? log.exportPng(card.chosen, selectedFolder, card.fahrenheit)
                                                    : log.exportCsv(card.chosen, selectedFolder)
        }
    }

    function exportAs(kind) {
        card.exporting = kind
        card.message = ""
        folderDialog.open()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 12
        spacing: 4

        // The header opens and closes the list.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            RowLayout {
                anchors.fill: parent
                Text {
                    objectName: "roastLogTitle"
                    Layout.fillWidth: true
                    text: Screens.texts.roastLog.arg(log.roasts.length)
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: card.scheme.onSurface
                }
                Icon {
                    name: card.expanded ? "expand_more" : "expand_less"
                    size: 20
                    color: card.scheme.onSurfaceVariant
                }
            }
            TapHandler {
                onTapped: card.expanded = !card.expanded
            }
            FocusStop {
                objectName: "roastLogHeader"
                scheme: card.scheme
                onActivated: card.expanded = !card.expanded
            }
        }

        Text {
            visible: card.expanded && log.roasts.length === 0
            text: Screens.texts.roastLogEmpty
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: card.scheme.onSurfaceVariant
        }

        ListView {
            id: list
            objectName: "roastLogList"
            visible: card.expanded && log.roasts.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 5 * 36)
            clip: true
            model: log.roasts
            boundsBehavior: Flickable.StopAtBounds
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                objectName: "roastLogRow_" + index
                width: list.width
                height: 36
                radius: 8
                color: card.chosen === modelData.path ? card.scheme.secondaryContainer : "transparent"
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: card.chosen === row.modelData.path ? card.scheme.onSecondaryContainer
                                                                  : card.scheme.onSurface
                    }
                    // Its length, "interrupted", or "recording" for the roast going on now.
                    Text {
                        objectName: "roastLogDetail"
                        text: row.modelData.detail
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: row.modelData.recording ? Font.Bold : Font.Normal
                        color: row.modelData.recording ? card.scheme.primary : card.scheme.onSurfaceVariant
                    }
                    Icon {
                        visible: card.roaster && card.roaster.referencePath === row.modelData.path
                        name: "show_chart"
                        size: 16
                        color: card.scheme.tertiary
                    }
                }
                TapHandler {
                    onTapped: card.chosen = card.chosen === row.modelData.path ? "" : row.modelData.path
                }
                FocusStop {
                    scheme: card.scheme
                    onActivated: card.chosen = card.chosen === row.modelData.path ? "" : row.modelData.path
                }
            }
        }

        // The chosen roast: its figures and what can be done with it.
        ColumnLayout {
            visible: card.expanded && card.chosen !== ""
            Layout.fillWidth: true
            spacing: 2
            Repeater {
                model: card.chosen !== "" ? log.summaryOf(card.chosen, card.fahrenheit) : []
                Text {
                    required property string modelData
                    objectName: "roastSummaryLine"
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: card.scheme.onSurfaceVariant
                }
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8
                RoasterTextButton {
                    objectName: "roastReferenceButton"
                    readonly property bool shown: card.roaster && card.roaster.referencePath === card.chosen
                    text: shown ? Screens.texts.roastHideReference : Screens.texts.roastShowReference
                    scheme: card.scheme
                    onPress: if (card.roaster) card.roaster.referencePath = shown ? "" : card.chosen
                }
                RoasterTextButton {
                    objectName: "roastExportCsv"
                    text: Screens.texts.roastExportCsv
                    scheme: card.scheme
                    onPress: card.exportAs("csv")
                }
                RoasterTextButton {
                    objectName: "roastExportPng"
                    text: Screens.texts.roastExportPng
                    scheme: card.scheme
                    onPress: card.exportAs("png")
                }
            }
        }

        Text {
            objectName: "roastLogMessage"
            visible: card.expanded && card.message !== ""
            Layout.fillWidth: true
            text: card.message
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.pixelSize: 12
            color: card.scheme.onSurface
        }
    }
}
