#pragma once

#include "base/clock.h"

#include <optional>
#include <string>

namespace ferlo {

// What a deferred-commit text field submits: characters with code 0 or from
// 127 up are dropped (UTF-8 sequences as whole characters).
std::string filterSubmittedText(const std::string& text);

// The text shown while the field has focus: a trailing unit is taken off.
std::string textWithoutUnit(const std::string& text, const std::string& unit);

// Whether a field without focus shows the value from outside: always until it
// first lost focus; after that only once more than 5 whole seconds have passed,
// so the device's echo of a just-submitted value does not flicker the old one back.
bool showsOutsideValue(std::optional<Millis> lastFocusLossAt, Millis now);

}  // namespace ferlo
