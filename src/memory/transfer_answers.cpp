/*
 * Takes one field out of a device's answer by parsing what follows the first colon as JSON. The
 * dwrite readers judge the sign of "index"; the dread readers return the payload or the size.
 * Nothing is kept between calls, and each call parses the answer afresh.
 */
#include "memory/transfer_answers.h"

#include "tree/json.h"

namespace ferlo {

namespace {

Json answerObject(std::string_view answer) {
    const auto colon = answer.find(':');
    if (colon == std::string_view::npos) return Json();
    auto object = parseJson(answer.substr(colon + 1));
    // A null value stands for both a missing colon and JSON that is no object; callers tell it by
    // is_object().
    return object.is_object() ? object : Json();
}

std::optional<std::int64_t> integerMember(std::string_view answer, const char* key) {
    const auto object = answerObject(answer);
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    // A number written as 3.0 is a float to the parser and counts as missing.
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

}  // namespace

std::optional<std::int64_t> getDwriteRxIndex(std::string_view answer) { return integerMember(answer, "index"); }

bool isDwriteResponseError(std::string_view answer) {
    const auto index = getDwriteRxIndex(answer);
    return !index || *index < 0;
}

DwriteAnswer readDwriteAnswer(std::string_view answer) {
    const auto index = getDwriteRxIndex(answer);
    if (!index) return DwriteAnswer::unreadable;
    return *index < 0 ? DwriteAnswer::refused : DwriteAnswer::taken;
}

std::string getDreadPayload(std::string_view answer) {
    const auto object = answerObject(answer);
    if (!object.is_object()) return "";
    const auto it = object.find("value");
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t getDreadDataSize(std::string_view answer) { return integerMember(answer, "size").value_or(-1); }

}  // namespace ferlo
