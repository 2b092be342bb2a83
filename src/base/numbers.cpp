/*
 * Converts between numbers and text with to_chars and from_chars, which pay no heed to the locale.
 * Both parsers drop one leading plus sign, then accept the text only if the conversion consumed it
 * to the last character. Failure gives none rather than a partial value.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ferlo {

namespace {

// from_chars takes no plus sign; people do type one. False when no number can
// follow ("", "+", "+-1").
bool dropPlusSign(std::string_view& text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return false;
    }
    return !text.empty();
}

}  // namespace

std::string formatFixed(double x, long long decimals) {
    const int places = static_cast<int>(decimals < 0 ? 0 : decimals > 20 ? 20 : decimals);
    // The largest double has 309 digits before the point.
    char buffer[400];
    // The longest result is a sign, 309 digits, the point and 20 decimals: 331 characters, which
    // fit the buffer.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, places);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::optional<double> parseReal(std::string_view text) {
    if (!dropPlusSign(text)) return std::nullopt;
    double x = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
    // from_chars reads "inf" and "nan" without an error, so isfinite has to refuse them; "2.5x"
    // fails because `end` stops at the x.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(x)) return std::nullopt;
    return x;
}

std::optional<long long> parseWholeNumber(std::string_view text) {
    if (!dropPlusSign(text)) return std::nullopt;
    long long n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

}  // namespace ferlo
