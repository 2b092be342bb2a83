#include "memory/download_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

namespace ferlo {

std::optional<std::string> safeFileNamePart(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const bool reserved = std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        out += (reserved || code < 0x20 || code == 0x7F) ? '_' : c;
    }
    if (out.empty() || out == "." || out == "..") return std::nullopt;
    return out;
}

std::optional<std::filesystem::path> downloadFilePath(const std::string& folder, std::string_view name,
                                                      std::string_view extension) {
    const auto safeName = safeFileNamePart(name);
    const auto safeExtension = safeFileNamePart(extension);
    if (folder.empty() || !safeName || !safeExtension) return std::nullopt;
    auto base = std::filesystem::path(folder).lexically_normal();
    if (base.filename().empty()) base = base.parent_path();  // a trailing separator
    const auto path = (base / (*safeName + "." + *safeExtension)).lexically_normal();
    // With the separators gone this holds; checked anyway, as the last word.
    if (path.parent_path() != base) return std::nullopt;
    return path;
}

bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    std::mt19937_64 random{std::random_device{}()};
    const auto temporary =
        path.parent_path() / ("." + path.filename().string() + "." + std::to_string(random() % 1000000) + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = std::strerror(errno);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            error = "the write did not complete";
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        error = renamed.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace ferlo
