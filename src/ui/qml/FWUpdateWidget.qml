import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Ferlo

// The firmware-update card: its heading with the progress, the file being
// sent, a start or stop button and, while an update runs, its bar. The update
// goes on when the card is gone; a card made again shows it.
Rectangle {
    id: card
    objectName: "fwUpdateWidget"

    property string physicalId
    // The device's firmware files end in "." + this.
    property string extension
    property var scheme: Theme.scheme
    readonly property var appWindow: ApplicationWindow.window

    implicitHeight: column.implicitHeight + 24
    radius: 12
    // Raised while running.
    color: fwModel.running ? scheme.surfaceContainerHigh : scheme.surfaceContainerLow
    border.width: 1
    border.color: fwModel.running ? scheme.outline : scheme.outlineVariant
    Behavior on color { ColorAnimation { duration: 167 } }

    FirmwareUpdateModel {
        id: fwModel
        objectName: "firmwareUpdateModel"
        physicalId: card.physicalId
        extension: card.extension
        onMessage: (text, icon) => {
            if (card.appWindow)
                card.appWindow.showNotification(text, icon)
        }
        // Nothing is sent before the user agreed to this device, file and size.
        onConfirmationWanted: (title, question) => {
            if (card.appWindow)
                card.appWindow.showZetDialog(title, question, () => fwModel.confirmStart(), card.physicalId)
        }
    }

    function startOrStop() {
        if (fwModel.running)
            fwModel.stop()
        else if (fwModel.mayChooseFile())
            fileDialog.open()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Column {
                Layout.fillWidth: true

                Item {
                    width: parent.width
                    height: heading.implicitHeight

                    Label {
                        id: heading
                        objectName: "firmwareTitle"
                        text: fwModel.title
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: card.scheme.onSurface
                        scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                        transformOrigin: Item.Left
                    }
                }

                AnimatedChange {
                    shown: fwModel.running
                    sourceComponent: Component {
                        Label {
                            objectName: "firmwareFileName"
                            text: fwModel.fileName
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: card.scheme.onSurfaceVariant
                        }
                    }
                }
            }

            SquaredPushButton {
                objectName: "firmwareButton"
                scheme: card.scheme
                icon: fwModel.running ? "close" : "system_update"
                Accessible.name: fwModel.running ? Screens.texts.stopFirmwareUpdate : Screens.texts.startFirmwareUpdate
                onPress: card.startOrStop()

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: card.startOrStop()
                }
            }
        }

        ProgressBar {
            id: bar
            objectName: "firmwareProgress"
            Layout.fillWidth: true
            visible: fwModel.running
            from: 0
            to: 1
            value: fwModel.progress
            implicitHeight: 6

            background: Rectangle {
                radius: 3
                color: card.scheme.surfaceContainerHighest
            }

            contentItem: Item {
                Rectangle {
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 3
                    color: card.scheme.primary
                }
            }
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "firmwareFileDialog"
        // The window the chooser opens over, whenever this comes into one.
        parentWindow: card.Window.window
        title: Screens.texts.chooseFirmwareFile
        fileMode: FileDialog.OpenFile
        nameFilters: fwModel.nameFilters
        onAccepted: fwModel.fileChosen(selectedFile)
    }
}
