#include "ui/rules/focused_text_entry.h"

#include "ui/rules/text_entry_rules.h"

namespace ferlo {

FocusedTextEntry::FocusedTextEntry(Clock& clock, std::function<void()> redraw)
    : clock_(clock), redraw_(std::move(redraw)) {}

std::string FocusedTextEntry::enter(const std::string& text, const std::string& unit) {
    return textWithoutUnit(text, unit);
}

std::string FocusedTextEntry::leave(const std::string& text) {
    lastFocusLossAt_ = clock_.now();
    redrawTimer_ = clock_.startSingleShot(kOutsideValueDelay, [this] {
        if (redraw_) redraw_();
    });
    return filterSubmittedText(text);
}

bool FocusedTextEntry::showsOutsideValue() const { return ferlo::showsOutsideValue(lastFocusLossAt_, clock_.now()); }

}  // namespace ferlo
