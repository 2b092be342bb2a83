#include "ui/rules/text_entry_rules.h"

namespace ferlo {

std::string filterSubmittedText(const std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Every byte of a multi-byte UTF-8 character is 128 or more, so the whole
        // character goes, never half of it.
        if (code != 0 && code < 127) kept.push_back(c);
    }
    return kept;
}

std::string textWithoutUnit(const std::string& text, const std::string& unit) {
    if (unit.empty() || text.size() < unit.size()) return text;
    if (text.compare(text.size() - unit.size(), unit.size(), unit) != 0) return text;
    return text.substr(0, text.size() - unit.size());
}

}  // namespace ferlo
