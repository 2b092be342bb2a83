#include "tree/json.h"

#include <cmath>

namespace ferlo {

std::string jsonDump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string jsonTextForm(const Json& v) { return v.is_string() ? v.get<std::string>() : jsonDump(v); }

std::string jsonQuote(const std::string& text) { return jsonDump(Json(text)); }

bool hasNonFiniteNumber(const Json& v) {
    if (v.is_number_float()) return !std::isfinite(v.get<double>());
    if (v.is_array() || v.is_object())
        for (const auto& element : v)
            if (hasNonFiniteNumber(element)) return true;
    return false;
}

namespace {

// Printing and comparing JSON values recurse once per nesting level; no device
// nests its values anywhere near this deep, and a value that does is refused
// before it can exhaust the stack.
constexpr int kMaxNesting = 256;

bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

Json parseJson(std::string_view text) {
    if (nestsTooDeep(text)) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace ferlo
