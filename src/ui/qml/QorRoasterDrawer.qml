import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// The roaster panel, in place of the module's folder: the roast as live charts
// over the recipe's curves, the machine's phases, start and stop, manual or
// automatic control, crack and Maillard marks, the end condition, statistics
// and alerts; the recipe builder takes the place of the roast view and the
// control card. A roaster tree that lacks any node the panel needs draws nothing.
Item {
    id: root
    objectName: "qorRoasterDrawer"

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    readonly property bool narrow: width <= 440
    readonly property bool alerting: roasterModel.alertLines.length > 0

    implicitWidth: roasterModel.complete ? 360 : 0
    implicitHeight: roasterModel.complete ? column.implicitHeight : 0
    visible: roasterModel.complete

    QorRoasterModel {
        id: roasterModel
        objectName: "qorRoasterModel"
        physicalId: root.physicalId
        path: root.path
        dark: Theme.dark
    }

    RecipeBuilderModel {
        id: builderModel
        objectName: "recipeBuilderModel"
        physicalId: root.physicalId
        path: root.path
        dark: Theme.dark
        onNotify: (text, icon) => {
            const appWindow = root.ApplicationWindow.window
            if (appWindow && appWindow.showNotification)
                appWindow.showNotification(text, icon)
        }
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }
    readonly property var panelScheme: theme.scheme

    // The flashing edge while alerts are shown.
    Rectangle {
        objectName: "roasterAlertBorder"
        visible: root.alerting
        width: 3
        height: parent.height
        color: roasterModel.blink ? root.panelScheme.error : "transparent"
    }

    ColumnLayout {
        id: column
        x: root.alerting ? 6 : 0
        width: root.width - x
        spacing: 12

        // The alerts, at the top where they cannot be missed, with the
        // readings that raised them; kept until the machine clears them.
        Rectangle {
            objectName: "roasterAlertBox"
            visible: root.alerting
            Layout.fillWidth: true
            implicitHeight: alertColumn.implicitHeight + 16
            radius: 12
            color: root.panelScheme.error
            ColumnLayout {
                id: alertColumn
                anchors.fill: parent
                anchors.margins: 8
                spacing: 2
                RowLayout {
                    spacing: 6
                    Icon { name: "warning"; size: 18; color: root.panelScheme.onError }
                    Text {
                        text: roasterModel.alertTitle + Screens.texts.listEnd
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.bold: true
                        color: root.panelScheme.onError
                    }
                }
                Repeater {
                    model: roasterModel.alertLines
                    Text {
                        required property string modelData
                        objectName: "roasterAlertLine"
                        Layout.fillWidth: true
                        text: modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: root.panelScheme.onError
                    }
                }
            }
        }

        QorNodeManualAutoDrawer {
            Layout.fillWidth: true
            visible: root.narrow
            physicalId: root.physicalId
            path: root.path + "\\mode"
            roaster: roasterModel
            compact: true
            scheme: root.panelScheme
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            NodePresetDrawer {
                Layout.fillWidth: true
                physicalId: root.physicalId
                path: root.path + "\\rc_fld\\preset"
                saveEnabled: roasterModel.sequenceValid && roasterModel.phase !== "ROASTING"
                selectEnabled: roasterModel.automatic
                scheme: root.panelScheme
            }
            QorNodeManualAutoDrawer {
                visible: !root.narrow
                physicalId: root.physicalId
                path: root.path + "\\mode"
                roaster: roasterModel
                scheme: root.panelScheme
            }
        }

        // The roast view.
        Item {
            objectName: "roasterRoastView"
            Layout.fillWidth: true
            Layout.preferredHeight: 280
            visible: !builderModel.active

            FerloChart {
                objectName: "roasterMainChart"
                anchors.fill: parent
                source: roasterModel.mainChart
                scheme: root.panelScheme
            }

            Flow {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 44
                anchors.bottomMargin: 4
                width: Math.min(implicitWidth, parent.width - 60)
                spacing: 4
                layoutDirection: Qt.RightToLeft
                Repeater {
                    model: ["_tc1", "_tc3", "_tc2", "_tc4", "_tc5"]
                    ChartLegendaItem {
                        required property string modelData
                        physicalId: root.physicalId
                        path: root.path + "\\status_folder\\" + modelData
                    }
                }
                ChartLegendaItem {
                    objectName: "roasterRorLegend"
                    visible: roasterModel.rorLegendShown
                    physicalId: root.physicalId
                    path: roasterModel.masterTemperaturePath
                    label: Screens.texts.roasterRor
                    text: roasterModel.rorLegendText
                }
            }

            Rectangle {
                objectName: "roasterTimerBadge"
                visible: roasterModel.timerBadgeShown
                x: 48
                y: 6
                width: timerText.implicitWidth + 16
                height: 24
                radius: 12
                color: root.panelScheme.inverseSurface
                Text {
                    id: timerText
                    objectName: "roasterTimerText"
                    anchors.centerIn: parent
                    text: roasterModel.timerText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: true
                    color: root.panelScheme.inverseOnSurface
                }
            }

            // Into the recipe builder.
            IconButton {
                objectName: "builderEnter"
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: 4
                visible: builderModel.canEnter && !builderModel.active
                scheme: root.panelScheme
                iconName: "edit"
                iconColor: root.panelScheme.onPrimaryContainer
                Accessible.name: Screens.texts.builderOpen
                background: Rectangle {
                    radius: width / 2
                    color: root.panelScheme.primaryContainer
                    border.width: 1
                    border.color: root.panelScheme.outlineVariant
                }
                onClicked: builderModel.enter()
            }

            Rectangle {
                objectName: "roasterCoolingBadge"
                visible: roasterModel.phase === "COOLING"
                x: 48
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: 40
                height: 40
                radius: 20
                color: coolingTheme.scheme.primaryContainer
                SeededScheme { id: coolingTheme; seed: "#2196F3"; dark: Theme.dark }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 3
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: coolingTheme.scheme.primary
                    Rectangle {
                        width: 6
                        height: 6
                        radius: 3
                        color: coolingTheme.scheme.primary
                        x: parent.width / 2 - 3
                        y: -3
                    }
                    RotationAnimation on rotation {
                        from: 0
                        to: 360
                        duration: 1500
                        loops: Animation.Infinite
                        running: roasterModel.phase === "COOLING"
                    }
                }
                Icon {
                    anchors.centerIn: parent
                    name: "ac_unit"
                    size: 20
                    color: coolingTheme.scheme.onPrimaryContainer
                }
            }

            PreheatPanel {
                anchors.centerIn: parent
                visible: roasterModel.phase === "HEATING"
                physicalId: root.physicalId
                path: root.path
                roaster: roasterModel
                scheme: root.panelScheme
            }
            LoadingPanel {
                anchors.centerIn: parent
                width: Math.min(304, parent.width - 16)
                visible: roasterModel.phase === "LOADING"
                roaster: roasterModel
                scheme: root.panelScheme
            }
        }

        BuilderView {
            Layout.fillWidth: true
            visible: builderModel.active
            builder: builderModel
            physicalId: root.physicalId
        }

        // The sub-charts, each in its manual node's colours, with a gauge of what the machine does.
        Repeater {
            model: [
                {chart: roasterModel.drumChart, manual: "\\manual_folder\\drum", gauge: "\\status_folder\\_drumSpeed", height: 48},
                {chart: roasterModel.airChart, manual: "\\manual_folder\\airflow", gauge: "\\status_folder\\_flowPower", height: 48},
                {chart: roasterModel.powerChart, manual: "\\manual_folder\\power", gauge: "\\status_folder\\_heatPower", height: 68}
            ]
            RowLayout {
                id: sub
                required property var modelData
                required property int index
                objectName: "roasterSubChart_" + index
                visible: !builderModel.active
                Layout.fillWidth: true
                Layout.preferredHeight: modelData.height
                Layout.topMargin: 4
                spacing: 0
                DeviceTheme {
                    id: subTheme
                    physicalId: root.physicalId
                    nodePath: root.path + sub.modelData.manual
                }
                FerloChart {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    source: sub.modelData.chart
                    scheme: subTheme.scheme
                }
                SubChartsValueGauge {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 48
                    physicalId: root.physicalId
                    path: root.path + sub.modelData.gauge
                    scheme: subTheme.scheme
                }
            }
        }

        // The control card.
        Rectangle {
            objectName: "roasterControlCard"
            visible: !builderModel.active
            Layout.fillWidth: true
            implicitHeight: 56
            radius: 12
            color: root.panelScheme.surfaceContainerLow
            border.width: 1
            border.color: root.panelScheme.outlineVariant

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 8

                Flickable {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentWidth: actions.implicitWidth
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: actions
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        RoasterTextButton {
                            objectName: "roasterCrackButton"
                            text: Screens.texts.roasterCrack
                            enabled: roasterModel.roasting
                            scheme: root.panelScheme
                            onPress: roasterModel.markCrack()
                        }
                        RoasterTextButton {
                            objectName: "roasterMaillardButton"
                            text: Screens.texts.roasterMaillard
                            enabled: roasterModel.roasting
                            scheme: root.panelScheme
                            onPress: roasterModel.markMaillard()
                        }
                        Rectangle { width: 1; height: 32; color: root.panelScheme.outlineVariant; anchors.verticalCenter: parent.verticalCenter }
                        EnumRestrictedDrawer {
                            anchors.verticalCenter: parent.verticalCenter
                            physicalId: root.physicalId
                            path: root.path + "\\rc_fld\\master_probe"
                            scheme: root.panelScheme
                        }
                    }
                }
                Rectangle { Layout.preferredWidth: 1; Layout.preferredHeight: 32; color: root.panelScheme.outlineVariant }
                SquaredPushButton {
                    objectName: "roasterStartStop"
                    enabled: !builderModel.sending
                    icon: roasterModel.startShowsPlay ? "play_arrow" : "stop"
                    iconColour: root.panelScheme.primary
                    scheme: root.panelScheme
                    onPress: roasterModel.startStop()
                }
            }
        }

        BuilderCard {
            Layout.fillWidth: true
            visible: builderModel.active
            builder: builderModel
            scheme: root.panelScheme
        }

        // The manual set points, while roasting by hand.
        Flow {
            objectName: "roasterManualSetPoints"
            Layout.fillWidth: true
            visible: roasterModel.manual && roasterModel.roasting
            spacing: 8
            Repeater {
                model: ["\\manual_folder\\power", "\\manual_folder\\airflow", "\\manual_folder\\drum"]
                NodeFloatDrawer {
                    required property string modelData
                    width: root.narrow ? column.width : Math.max(200, (column.width - 16) / 3)
                    physicalId: root.physicalId
                    path: root.path + modelData
                    stepButtons: true
                    noMenu: true
                }
            }
        }

        // The end condition, in automatic mode.
        VFolder {
            objectName: "roasterEndCondition"
            Layout.fillWidth: true
            visible: roasterModel.automatic
            physicalId: root.physicalId
            path: root.path + "\\rc_fld\\ec_fld"
            ownContent: Component {
                ColumnLayout {
                    spacing: 4
                    NodeEnumDrawer {
                        Layout.fillWidth: true
                        physicalId: root.physicalId
                        path: root.path + "\\rc_fld\\ec_fld\\ecopt"
                    }
                    Repeater {
                        model: roasterModel.endConditionPaths
                        NodeFloatDrawer {
                            required property string modelData
                            Layout.fillWidth: true
                            physicalId: root.physicalId
                            path: modelData
                        }
                    }
                }
            }
        }

        VFolder {
            objectName: "roasterStatistics"
            Layout.fillWidth: true
            physicalId: root.physicalId
            path: root.path + "\\rc_fld\\stats_fld"
        }

        // The kept roasts: figures, exports, one of them behind the live chart.
        RoastLogCard {
            Layout.fillWidth: true
            visible: !roasterModel.builderMode
            roaster: roasterModel
            scheme: root.panelScheme
        }

    }
}
