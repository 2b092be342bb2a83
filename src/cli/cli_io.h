#pragma once

#include <optional>
#include <string>

namespace ferlo {

// Exit codes of ferloctl.
inline constexpr int kExitDone = 0;
inline constexpr int kExitDeviceFailed = 1;
inline constexpr int kExitUsage = 2;

// Writes "ferloctl: " + message and a hint to standard error; gives kExitUsage.
int usageError(const std::string& message);
// The file's bytes, or none after a message on standard error.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace ferlo
