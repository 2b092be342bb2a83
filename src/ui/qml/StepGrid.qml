pragma Singleton
import QtQml

// What moves in steps rather than at every frame (meter bars, scrolling
// labels) steps on one shared 33 ms grid: steps of different parts then fall
// in the same frame instead of each part having frames drawn of its own.
QtObject {
    readonly property int step: 33

    // Milliseconds from now to the first point of the grid at least `atLeast` ms away.
    function delayToStep(atLeast) {
        const now = Date.now()
        return Math.ceil((now + Math.max(1, atLeast)) / step) * step - now
    }
}
