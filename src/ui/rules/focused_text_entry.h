#pragma once

#include "base/clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferlo {

// The memory of a deferred-commit text field: when it last lost focus, and so
// whether a field without focus may show the value from outside again.
//
// A field only redraws when something changes; without a nudge, a value the
// device corrected while the field was holding back (within the 5 seconds
// after an edit) would never show. So `redraw` is called once, at the moment
// the outside value may show again after a focus loss.
class FocusedTextEntry {
public:
    // The first moment after a focus loss at which `showsOutsideValue` holds.
    static constexpr Millis kOutsideValueDelay = 6000;

    FocusedTextEntry(Clock& clock, std::function<void()> redraw);

    // The field gained focus: the text to edit, without the unit.
    static std::string enter(const std::string& text, const std::string& unit);
    // The field lost focus: the moment is kept; the text to submit.
    std::string leave(const std::string& text);
    // Whether the field, without focus, shows the value from outside now.
    bool showsOutsideValue() const;

private:
    Clock& clock_;
    std::function<void()> redraw_;
    std::optional<Millis> lastFocusLossAt_;
    std::unique_ptr<Timer> redrawTimer_;  // last: stops before the rest goes
};

}  // namespace ferlo
