import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A collapsible section: a header line (title, rule, power switch, arrow) over
// its content, indented behind a thin rule. "_av" sections stay open; "_tc"
// ones start closed; the user's choice is remembered for the device.
ColumnLayout {
    id: section
    objectName: "section_" + path

    property string physicalId
    property string path
    // Children of the creator's own in place of the section's layout.
    property Component ownContent
    // The scrolling view the section is shown in, if any.
    property Item viewport: null

    SectionModel {
        id: model
        physicalId: section.physicalId
        path: section.path
    }

    DeviceTheme {
        id: sectionTheme
        physicalId: section.physicalId
        nodePath: section.path
    }

    readonly property var scheme: sectionTheme.scheme

    visible: model.exists
    spacing: 2

    Item {
        objectName: "sectionHeader"
        Layout.fillWidth: true
        implicitHeight: 40

        TapHandler {
            onTapped: model.toggleOpen()
        }

        FocusStop {
            // A section that is always open has nothing for the keys to do.
            enabled: !model.alwaysOpen
            scheme: section.scheme
            onActivated: model.toggleOpen()
        }

        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 4
            spacing: 8

            Label {
                text: model.title
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: section.scheme.onSurface
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: section.scheme.outlineVariant
            }
            OnOffSwitch {
                physicalId: section.physicalId
                folderPath: section.path
                scheme: section.scheme
            }
            Icon {
                objectName: "sectionArrow"
                visible: !model.alwaysOpen
                name: model.open ? "expand_more" : "expand_less"
                color: section.scheme.onSurfaceVariant
            }
        }
    }

    AnimatedChange {
        objectName: "sectionBody"
        Layout.fillWidth: true
        shown: model.open
        sourceComponent: Component {
            RowLayout {
                width: section.width
                spacing: 8
                Rectangle {
                    Layout.preferredWidth: 2
                    Layout.fillHeight: true
                    Layout.leftMargin: 4
                    color: section.scheme.outlineVariant
                }
                BoundLoader {
                    Layout.fillWidth: true
                    properties: section.ownContent ? ({}) : ({
                        physicalId: section.physicalId, folderPath: section.path, level: 0,
                        scheme: section.scheme, viewport: section.viewport
                    })
                    Component.onCompleted: {
                        if (section.ownContent)
                            sourceComponent = section.ownContent
                        else
                            load("NodesStructureDrawer.qml")
                    }
                }
            }
        }
    }
}
