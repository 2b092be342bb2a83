#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

// Numbers as the wire, the files and the screens write them: a point before
// the decimals and no grouping, whatever the user's locale says. A Qt program
// on Linux runs under the user's locale, where the C library's printf and
// strtod use a decimal comma; nothing here goes through them.

// Fixed-point text with `decimals` digits after the point (bounded to 0..20).
std::string formatFixed(double x, long long decimals);

// A finite real number written with a point ("2.5", "-3", "+1e3", ".5"); none
// for anything else: other characters before or after, NaN, infinities.
std::optional<double> parseReal(std::string_view text);

// A whole number in decimal digits with an optional sign; none for anything
// else and for numbers beyond 64 bits.
std::optional<long long> parseWholeNumber(std::string_view text);

}  // namespace ferlo
