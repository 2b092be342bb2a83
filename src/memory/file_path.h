#pragma once

#include <filesystem>
#include <string>

namespace ferlo {

// Paths travel as UTF-8 text; on Windows a narrow path would be read in the
// user's code page and lose every name outside it.
inline std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// And back: path::string() would give the code page's bytes on Windows.
inline std::string pathToUtf8(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace ferlo
