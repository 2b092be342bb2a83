#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ferlo {

// Model files are JSON text; none is anywhere near this size, and one that is
// would be read whole before the converter even sees it.
inline constexpr std::uintmax_t kMaxModelFileBytes = std::uintmax_t{64} * 1024 * 1024;

// Why the file at `path` (UTF-8) cannot be a model: it is missing or
// unreadable, too large, or its text is not a JSON object with at least one
// member. None when it can be handed to the converter.
std::optional<std::string> modelFileProblem(const std::string& path);

}  // namespace ferlo
