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

    radius: 12
    color: scheme.surfaceContainerLow
    border.width: 1
    border.color: scheme.outlineVariant

    Keys.onEscapePressed: event => {
        event.accepted = card.builder.editing
        if (card.builder.editing)
            card.builder.cancel()
    }

    // Narrow, close and "Create recipe" go on a row of their own under the rest.
    readonly property bool narrow: width < 560

    implicitHeight: column.implicitHeight + 16

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Flow {
                Layout.fillWidth: true
                spacing: 6
                Cell {
                    visible: card.builder?.editing ?? false
                    IconButton {
                        objectName: "builderKeepEdit"
                        anchors.centerIn: parent
                        scheme: card.scheme
                        iconName: "check"
                        iconColor: Theme.success
                        Accessible.name: Screens.texts.builderKeepEdit
                        onClicked: card.builder.confirm()
                    }
                }
                Cell {
                    visible: card.builder?.editing ?? false
                    IconButton {
                        objectName: "builderDropEdit"
                        anchors.centerIn: parent
                        scheme: card.scheme
                        iconName: "delete"
                        iconColor: card.scheme.error
                        Accessible.name: Screens.texts.builderDropEdit
                        onClicked: card.builder.cancel()
                    }
                }
                BuilderProbeSelector {
                    visible: !(card.builder?.editing ?? false)
                    enabled: !(card.builder?.sending ?? false)
                    builder: card.builder
                    scheme: card.scheme
                }

                // The recipe's length.
                Rectangle {
                    objectName: "builderLengthBox"
                    width: lengthRow.implicitWidth + 8
                    height: 48
                    radius: 14
                    color: card.scheme.surfaceContainer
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
                Loader {
                    active: !card.narrow
                    visible: active && !(card.builder?.editing ?? false)
                    sourceComponent: closeButton
                }
            }

            Rectangle {
                visible: !card.narrow
                Layout.preferredWidth: 1
                Layout.preferredHeight: 32
                color: card.scheme.outlineVariant
            }

            Loader {
                active: !card.narrow
                visible: active
                sourceComponent: createButton
            }
        }

        RowLayout {
            visible: card.narrow
            Layout.fillWidth: true
            Loader {
                active: card.narrow
                visible: !(card.builder?.editing ?? false)
                sourceComponent: closeButton
            }
            Item { Layout.fillWidth: true }
            Loader {
                active: card.narrow
                sourceComponent: createButton
            }
        }
    }

    Component {
        id: closeButton
        Cell {
            IconButton {
                objectName: "builderClose"
                anchors.centerIn: parent
                enabled: !(card.builder?.sending ?? false)
                scheme: card.scheme
                iconName: "close"
                Accessible.name: Screens.texts.builderClose
                onClicked: card.builder.exit()
            }
        }
    }

    Component {
        id: createButton
        RoasterTextButton {
            objectName: "builderCreateRecipe"
            text: Screens.texts.builderCreateRecipe
            enabled: card.builder?.canCreate ?? false
            scheme: card.scheme
            onPress: if (card.builder.canCreate) card.builder.createRecipe()
        }
    }

    // A round button in a cell as high as the boxes beside it.
    component Cell: Item {
        width: 40
        height: 48
    }
}
