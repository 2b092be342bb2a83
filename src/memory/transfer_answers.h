#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

// Reading the device's answers to "dwrite " and "dread ": "PATH:{...}", the
// part after the first colon a JSON object. Every fault answers the neutral
// value; nothing here throws.

// The "index" the answer reports; none when there is no colon, no object, or
// no integer "index".
std::optional<std::int64_t> getDwriteRxIndex(std::string_view answer);
// True when the answer reports no index or a negative one (a refusal).
bool isDwriteResponseError(std::string_view answer);
// What a "dwrite " answer says: taken (a non-negative index), refused (a
// negative one), or nothing that can be read (garbage, a cut answer): then
// the device may or may not have done it.
enum class DwriteAnswer { taken, refused, unreadable };
DwriteAnswer readDwriteAnswer(std::string_view answer);
// The chunk's data digits under "value"; "" on any fault.
std::string getDreadPayload(std::string_view answer);
// The "size" the answer reports (for a compressed list, the compressed size);
// -1 on any fault.
std::int64_t getDreadDataSize(std::string_view answer);

}  // namespace ferlo
