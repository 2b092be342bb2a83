import QtQuick

// Loads a view by file (a layout that nests itself cannot name its own type)
// and keeps the loaded view's properties bound to `properties`: write it as a
// binding, e.g. `properties: ({physicalId: root.physicalId, path: root.path})`,
// and every change reaches the view. A view made once must follow another
// device of the same model, so its device and path are never initial values only.
Loader {
    id: loader

    property var properties: ({})

    function apply() {
        if (!item)
            return
        for (const name in properties)
            item[name] = properties[name]
    }

    // Makes the view with the current values (no first pass with empty ones),
    // plus `initial` ones that the caller follows by loading again.
    function load(file, initial) {
        setSource(file, Object.assign({}, properties, initial || {}))
    }

    onPropertiesChanged: apply()
    onLoaded: apply()
}
