import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// Asks for a protected device's password. It only keeps what is typed; the
// main page takes it away once the device accepts the password.
Rectangle {
    id: prompt
    objectName: "passwordPopup"

    property string physicalId
    property real maximumWidth: 320
    property real maximumHeight: 400
    property var scheme: Theme.scheme

    PasswordPromptModel {
        id: promptModel
        physicalId: prompt.physicalId
    }

    function send() {
        promptModel.send(field.text)
    }

    // Typing goes to the field at once.
    Component.onCompleted: field.forceActiveFocus()

    implicitWidth: Math.min(320, maximumWidth)
    implicitHeight: Math.min(content.implicitHeight + 32, maximumHeight)
    radius: 16
    color: scheme.surface
    border.color: scheme.outlineVariant
    border.width: 1

    Flickable {
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 12

            RowLayout {
                spacing: 12
                Layout.fillWidth: true

                Icon {
                    name: "lock"
                    color: prompt.scheme.primary
                }

                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 32
                    color: prompt.scheme.outlineVariant
                }

                Column {
                    Layout.fillWidth: true
                    Label {
                        text: Screens.texts.insertPassword
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: prompt.scheme.onSurface
                    }
                    Label {
                        objectName: "passwordDeviceId"
                        text: prompt.physicalId
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: prompt.scheme.onSurfaceVariant
                    }
                }
            }

            Column {
                Layout.fillWidth: true
                spacing: 0

                Rectangle {
                    width: parent.width
                    height: 48
                    radius: 12
                    color: prompt.scheme.surfaceContainerHighest
                    border.width: field.activeFocus ? 2 : 0
                    border.color: prompt.scheme.primary

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        spacing: 4

                        TextField {
                            id: field
                            objectName: "passwordField"
                            Layout.fillWidth: true
                            echoMode: TextInput.Password
                            passwordCharacter: "•"
                            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            color: prompt.scheme.onSurface
                            background: null
                            onAccepted: prompt.send()
                        }

                        IconButton {
                            objectName: "passwordSend"
                            Accessible.name: Screens.texts.sendPassword
                            scheme: prompt.scheme
                            iconName: "send"
                            iconColor: prompt.scheme.primary
                            onClicked: prompt.send()
                        }
                    }
                }

                ProgressBar {
                    objectName: "passwordProgress"
                    width: parent.width
                    height: 4
                    indeterminate: true
                    opacity: promptModel.busy ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 333 } }
                }
            }

            // Once the device has answered the password and is still locked,
            // or refuses a password it took before.
            Label {
                objectName: "passwordWrong"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                visible: promptModel.notice !== ""
                text: promptModel.notice
                font.pixelSize: 13
                font.weight: Font.Medium
                color: prompt.scheme.error
            }

            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: Screens.texts.passwordHint
                font.pixelSize: 11
                color: prompt.scheme.onSurfaceVariant
            }
        }
    }
}
