#pragma once

#include <string>

namespace ferlo {

// What a deferred-commit text field submits: characters with code 0 or from
// 127 up are dropped (UTF-8 sequences as whole characters).
std::string filterSubmittedText(const std::string& text);

// The text shown while the field has focus: a trailing unit is taken off.
std::string textWithoutUnit(const std::string& text, const std::string& unit);

}  // namespace ferlo
