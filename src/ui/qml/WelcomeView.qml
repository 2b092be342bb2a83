import QtQuick
import QtQuick.Controls
import Ferlo

// What the content area shows until a browsed device is highlighted.
Item {
    id: welcome
    objectName: "welcomeView"

    Label {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12
        text: Screens.texts.versionText
        font.pixelSize: 11
        color: Theme.scheme.onSurfaceVariant
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(480, welcome.width - 32)
            anchors.centerIn: parent
            spacing: 24

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(128, column.width)
                height: width * (sourceSize.height > 0 ? sourceSize.height / sourceSize.width : 1)
                fillMode: Image.PreserveAspectFit
                source: Theme.dark ? "qrc:/assets/Images/logo_dark_transparent.png"
                                   : "qrc:/assets/Images/logo_transparent.png"
                smooth: true
                mipmap: true
            }

            Label {
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Screens.texts.welcomeText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.scheme.onSurface
            }
        }
    }
}
