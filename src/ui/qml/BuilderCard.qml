import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The recipe builder's card, in place of the control card: keep or drop the
// open change (else the curve selector), the recipe's length with shorter and
// longer, close, and "Create recipe". Escape drops the open change.
Rectangle {
    id: card
    objectName: "builderCard"

    property var builder
    property var scheme: Theme.scheme

    implicitHeight: 56
    radius: 12
    color: scheme.surfaceContainerLow
    border.width: 1
    border.color: scheme.outlineVariant

    Keys.onEscapePressed: event => {
        event.accepted = card.builder.editing
        if (card.builder.editing)
            card.builder.cancel()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 6

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: strip.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: strip
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                IconButton {
                    objectName: "builderKeepEdit"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.builder?.editing ?? false
                    scheme: card.scheme
                    iconName: "check"
                    iconColor: Theme.success
                    Accessible.name: Screens.texts.builderKeepEdit
                    onClicked: card.builder.confirm()
                }
                IconButton {
                    objectName: "builderDropEdit"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.builder?.editing ?? false
                    scheme: card.scheme
                    iconName: "delete"
                    iconColor: card.scheme.error
                    Accessible.name: Screens.texts.builderDropEdit
                    onClicked: card.builder.cancel()
                }
                BuilderProbeSelector {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !(card.builder?.editing ?? false)
                    enabled: !(card.builder?.sending ?? false)
                    builder: card.builder
                    scheme: card.scheme
                }

                // The recipe's length.
                Rectangle {
                    objectName: "builderLengthBox"
                    anchors.verticalCenter: parent.verticalCenter
                    width: lengthRow.implicitWidth + 8
                    height: 48
                    radius: 14
                    color: card.scheme.surfaceContainerHigh
                    Row {
                        id: lengthRow
                        anchors.centerIn: parent
                        spacing: 2
                        IconButton {
                            objectName: "builderShorter"
                            anchors.verticalCenter: parent.verticalCenter
                            scheme: card.scheme
                            iconName: "remove"
                            enabled: card.builder?.canRemoveTime ?? false
                            Accessible.name: Screens.texts.builderShorter
                            onClicked: card.builder.removeTime()
                        }
                        Label {
                            objectName: "builderDuration"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(implicitWidth, 52)
                            horizontalAlignment: Text.AlignHCenter
                            text: card.builder?.durationText ?? ""
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: card.scheme.onSurface
                        }
                        IconButton {
                            objectName: "builderLonger"
                            anchors.verticalCenter: parent.verticalCenter
                            scheme: card.scheme
                            iconName: "add"
                            enabled: card.builder?.canAddTime ?? false
                            Accessible.name: Screens.texts.builderLonger
                            onClicked: card.builder.addTime()
                        }
                    }
                }

                IconButton {
                    objectName: "builderClose"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !(card.builder?.editing ?? false)
                    enabled: !(card.builder?.sending ?? false)
                    scheme: card.scheme
                    iconName: "close"
                    Accessible.name: Screens.texts.builderClose
                    onClicked: card.builder.exit()
                }
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.preferredHeight: 32
            color: card.scheme.outlineVariant
        }

        RoasterTextButton {
            objectName: "builderCreateRecipe"
            text: Screens.texts.builderCreateRecipe
            enabled: card.builder?.canCreate ?? false
            scheme: card.scheme
            onPress: if (card.builder.canCreate) card.builder.createRecipe()
        }
    }
}
