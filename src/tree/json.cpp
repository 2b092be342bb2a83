#include "tree/json.h"

#include "base/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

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

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A JSON number, by the grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
// Tells whether it has a fraction or an exponent (a real).
bool isJsonNumber(std::string_view v, bool& real) {
    std::size_t i = 0;
    const auto digits = [&] {
        const auto start = i;
        while (i < v.size() && isDigit(v[i])) ++i;
        return i > start;
    };
    if (i < v.size() && v[i] == '-') ++i;
    if (i < v.size() && v[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    real = false;
    if (i < v.size() && v[i] == '.') {
        ++i;
        if (!digits()) return false;
        real = true;
    }
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        if (!digits()) return false;
        real = true;
    }
    return i == v.size();
}

}  // namespace

std::optional<Json> parseSimpleValueObject(std::string_view text) {
    constexpr std::string_view kHead = "{\"value\":";
    if (text.size() < kHead.size() + 2 || text.substr(0, kHead.size()) != kHead || text.back() != '}')
        return std::nullopt;
    const auto v = text.substr(kHead.size(), text.size() - kHead.size() - 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        const auto inner = v.substr(1, v.size() - 2);
        for (const char c : inner)
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        if (!isValidUtf8(inner)) return std::nullopt;
        return Json(std::string(inner));
    }
    bool real = false;
    if (!isJsonNumber(v, real)) return std::nullopt;
    if (real) {
        double x = 0;
        const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), x);
        if (error != std::errc() || end != v.data() + v.size()) return std::nullopt;
        return Json(x);
    }
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
    // Beyond 64 bits the parser decides (unsigned, or a real).
    if (error != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return Json(n);
}

Json parseJson(std::string_view text) {
    if (nestsTooDeep(text)) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace ferlo
