/*
 * Tracks in one flag whether leaving the field still has something to submit. commit returns its
 * text whatever the flag says, while a second leave without an edit gives none.
 */
#include "ui/rules/focused_text_entry.h"

#include "ui/rules/text_entry_rules.h"

namespace ferlo {

std::string FocusedTextEntry::enter(const std::string& text, const std::string& unit) {
    pending_ = true;
    return textWithoutUnit(text, unit);
}

std::string FocusedTextEntry::commit(const std::string& text) {
    pending_ = false;
    return filterSubmittedText(text);
}

std::optional<std::string> FocusedTextEntry::leave(const std::string& text) {
    if (!pending_) return std::nullopt;
    pending_ = false;
    return filterSubmittedText(text);
}

}  // namespace ferlo
