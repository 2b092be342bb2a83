#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// Exit codes of ferloctl.
inline constexpr int kExitDone = 0;
inline constexpr int kExitDeviceFailed = 1;
inline constexpr int kExitUsage = 2;

// Writes "ferloctl: " + message and a hint to standard error; gives kExitUsage.
int usageError(const std::string& message);
// The file's bytes, or none after a message on standard error.
std::optional<std::string> readWholeFile(const std::string& path);
// The first line of a password file, without its line end; none after a
// message on standard error.
std::optional<std::string> readPasswordFile(const std::string& path);

// A command line split into the command and its arguments. The command is the
// first word that is neither an option nor an option's value, so options may
// stand before it as well as after it; they keep their order, before first.
struct SplitCommandLine {
    std::string command;
    std::vector<std::string> arguments;
    std::string error;  // a usage error, or ""
};
SplitCommandLine splitCommandLine(const std::vector<std::string>& words);

}  // namespace ferlo
