#include "tree/json.h"

namespace ferlo {

std::string jsonDump(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string jsonTextForm(const Json& v) { return v.is_string() ? v.get<std::string>() : jsonDump(v); }

std::string jsonQuote(const std::string& text) { return jsonDump(Json(text)); }

Json parseJson(std::string_view text) { return Json::parse(text.begin(), text.end(), nullptr, false); }

}  // namespace ferlo
