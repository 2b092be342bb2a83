import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// Sets a new lock password on a device: two hidden fields that must agree and
// keep to the characters 1 to 126, and a button that writes it. The empty
// password removes the lock, once the user agreed to that. The form closes,
// saying so, once the device has taken the password; Escape closes it too.
Rectangle {
    id: form
    objectName: "changePasswordPopup"

    property string physicalId
    property real maximumWidth: 304
    property var scheme: Theme.scheme
    readonly property var appWindow: ApplicationWindow.window

    signal closeRequested()

    implicitWidth: Math.min(304, maximumWidth)
    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: scheme.surface

    ChangePasswordModel {
        id: model
        objectName: "changePasswordModel"
        physicalId: form.physicalId
        newPassword: newField.text
        repeatedPassword: repeatedField.text
        onCloseRequested: form.closeRequested()
        onSucceeded: text => {
            if (form.appWindow)
                form.appWindow.showNotification(text, "check")
        }
        onFailed: text => {
            if (form.appWindow)
                form.appWindow.showNotification(text, "error")
        }
    }

    function setPassword() {
        if (!model.canSet)
            return
        const question = model.removalQuestion()
        if (question === "" || !form.appWindow)
            model.send()
        else
            form.appWindow.showZetDialog(Screens.texts.passwordRemovalTitle, question, () => model.send(),
                                         form.physicalId)
    }

    Component.onCompleted: newField.forceActiveFocus()
    Keys.onEscapePressed: form.closeRequested()

    component PasswordField: TextField {
        id: field
        property bool breaksRule: false
        Layout.fillWidth: true
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        color: form.scheme.onSurface
        Keys.onEscapePressed: form.closeRequested()
        background: Rectangle {
            implicitHeight: 44
            radius: 10
            color: form.scheme.surfaceContainerHighest
            border.width: field.breaksRule || field.activeFocus ? 2 : 0
            border.color: field.breaksRule ? form.scheme.error : form.scheme.primary
        }
    }

    component FieldTitle: RowLayout {
        property string text
        spacing: 8
        Icon {
            name: "lock"
            size: 20
            color: form.scheme.primary
        }
        Label {
            Layout.fillWidth: true
            text: parent.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: form.scheme.onSurface
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        FieldTitle {
            Layout.fillWidth: true
            text: Screens.texts.insertNewPassword
        }

        PasswordField {
            id: newField
            objectName: "newPasswordField"
            breaksRule: model.newBreaksRule
            Accessible.name: Screens.texts.insertNewPassword
            onAccepted: repeatedField.forceActiveFocus()
        }

        FieldTitle {
            Layout.fillWidth: true
            text: Screens.texts.repeatPassword
        }

        PasswordField {
            id: repeatedField
            objectName: "repeatedPasswordField"
            breaksRule: model.repeatedBreaksRule || model.mismatch
            Accessible.name: Screens.texts.repeatPassword
            onAccepted: form.setPassword()
        }

        Label {
            objectName: "passwordsDiffer"
            Layout.fillWidth: true
            visible: model.mismatch
            wrapMode: Text.WordWrap
            text: Screens.texts.passwordsDiffer
            font.pixelSize: 12
            color: form.scheme.error
        }

        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: Screens.texts.newPasswordHint
            font.pixelSize: 11
            color: form.scheme.onSurfaceVariant
        }

        AnimatedChange {
            Layout.fillWidth: true
            shown: model.showWarning
            sourceComponent: Component {
                Rectangle {
                    objectName: "passwordAsciiWarning"
                    implicitWidth: content.width
                    implicitHeight: warningText.implicitHeight + 16
                    radius: 8
                    color: form.scheme.errorContainer

                    Label {
                        id: warningText
                        anchors.fill: parent
                        anchors.margins: 8
                        wrapMode: Text.WordWrap
                        text: Screens.texts.nonAsciiPassword
                        font.pixelSize: 12
                        color: form.scheme.error
                    }
                }
            }
        }

        Button {
            id: setButton
            objectName: "setPasswordButton"
            Layout.alignment: Qt.AlignRight
            text: Screens.texts.setPassword
            enabled: model.canSet
            onClicked: form.setPassword()
            Keys.onReturnPressed: form.setPassword()
            Keys.onEnterPressed: form.setPassword()

            FocusRing {
                shown: setButton.visualFocus
                scheme: form.scheme
            }
        }

        ProgressBar {
            objectName: "setPasswordProgress"
            Layout.fillWidth: true
            implicitHeight: 3
            indeterminate: true
            opacity: model.sending ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 333 } }
        }
    }
}
