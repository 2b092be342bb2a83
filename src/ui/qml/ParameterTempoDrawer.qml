import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ferlo

// A setting that is either free or locked to a tempo source: the free value
// while unlocked, the subdivision while locked; both menus switch the lock.
Item {
    id: root

    property string physicalId
    property string path
    property var scheme: Theme.scheme

    implicitWidth: control.present && view ? view.implicitWidth : 0
    implicitHeight: control.present && view ? view.implicitHeight : 0

    TempoControlModel {
        id: control
        physicalId: root.physicalId
        path: root.path
    }

    DeviceTheme {
        id: theme
        physicalId: root.physicalId
        nodePath: root.path
    }

    Component {
        id: openLock
        Icon {
            objectName: "tempoOpenLock"
            name: "lock_open"
            size: 16
            color: theme.scheme.outline
        }
    }

    Component {
        id: lockedTo
        Row {
            objectName: "tempoLocked"
            spacing: 2
            Icon {
                name: "lock"
                size: 14
                color: theme.scheme.outline
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: control.displayedLock
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: theme.scheme.outline
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // One loader per view, so that each one's bindings always meet the same type.
    readonly property Item view: control.locked ? lockedView.item : freeView.item

    Loader {
        id: freeView
        objectName: "tempoFreeView"
        width: root.width
        active: control.present && !control.locked
        source: "NodeFloatDrawer.qml"
    }
    Binding {
        target: freeView.item
        when: freeView.item !== null
        property: "physicalId"
        value: control.valuePhysicalId
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: freeView.item
        when: freeView.item !== null
        property: "path"
        value: control.valuePath
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: freeView.item
        when: freeView.item !== null
        property: "scheme"
        value: theme.scheme
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: freeView.item
        when: freeView.item !== null
        property: "extraMenuOptions"
        value: control.extraOptions
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: freeView.item
        when: freeView.item !== null
        property: "trailing"
        value: openLock
        restoreMode: Binding.RestoreNone
    }

    Loader {
        id: lockedView
        objectName: "tempoLockedView"
        width: root.width
        active: control.present && control.locked
        source: "NodeEnumDrawer.qml"
    }
    Binding {
        target: lockedView.item
        when: lockedView.item !== null
        property: "physicalId"
        value: root.physicalId
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: lockedView.item
        when: lockedView.item !== null
        property: "path"
        value: control.subdivisionPath
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: lockedView.item
        when: lockedView.item !== null
        property: "scheme"
        value: theme.scheme
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: lockedView.item
        when: lockedView.item !== null
        property: "extraMenuOptions"
        value: control.extraOptions
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: lockedView.item
        when: lockedView.item !== null
        property: "trailing"
        value: lockedTo
        restoreMode: Binding.RestoreNone
    }
    // The dot on the subdivision's menu button always shows.
    Binding {
        target: lockedView.item
        when: lockedView.item !== null
        property: "menuMark"
        value: true
        restoreMode: Binding.RestoreNone
    }

    Connections {
        target: root.view
        ignoreUnknownSignals: true
        function onExtraOptionChosen(key) { control.chooseExtra(key) }
    }
}
