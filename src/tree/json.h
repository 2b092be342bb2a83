#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace ferlo {

// Key order matters (keys are applied in order) and 1 stays apart from 1.0.
using Json = nlohmann::ordered_json;

// Field types of the browse format. "real" is a number written with a
// fraction or an exponent; an integer literal is not a real.
inline bool isJsonText(const Json& v) { return v.is_string(); }
inline bool isJsonReal(const Json& v) { return v.is_number_float(); }
inline bool isJsonInteger(const Json& v) { return v.is_number_integer(); }
inline bool isJsonBoolean(const Json& v) { return v.is_boolean(); }

// A JSON value as text: a string as it stands, anything else as compact JSON.
std::string jsonTextForm(const Json& v);
// Compact JSON; invalid UTF-8 inside strings is replaced instead of throwing.
std::string jsonDump(const Json& v);
// `text` as a JSON string literal, quotes included.
std::string jsonQuote(const std::string& text);
// True when a number anywhere in `v` is NaN or infinite (JSON has no text for those).
bool hasNonFiniteNumber(const Json& v);
// Parses without throwing: a discarded value on any error.
Json parseJson(std::string_view text);

}  // namespace ferlo
