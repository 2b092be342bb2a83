#pragma once

#include <optional>
#include <string>

namespace ferlo {

// The decisions of a deferred-commit text field: what to edit and what to
// submit when. Leaving the field submits, as Enter does; Escape drops what was
// typed. Whatever Enter or Escape settled is not submitted again on leaving
// unless the text was edited since.
class FocusedTextEntry {
public:
    // The field gained focus: the text to edit, without the unit. Leaving now
    // submits, also when nothing is typed.
    std::string enter(const std::string& text, const std::string& unit);
    // The user changed the text.
    void edited() { pending_ = true; }
    // Enter: the text to submit.
    std::string commit(const std::string& text);
    // Escape: what was typed is dropped.
    void revert() { pending_ = false; }
    // The field lost focus: the text to submit, none when Enter or Escape
    // settled it and nothing was typed since.
    std::optional<std::string> leave(const std::string& text);

private:
    bool pending_ = false;
};

}  // namespace ferlo
