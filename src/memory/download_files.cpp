#include "memory/download_files.h"

#include "base/text.h"
#include "memory/file_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ferlo {
namespace fs = std::filesystem;

namespace {

// Names past which no free one is looked for: a folder holding ten thousand
// copies of one element has another problem.
constexpr int kMaxCopies = 9999;

// / \ : * ? " < > | and control characters as "_", and the dots and spaces at
// the end, which Windows would silently drop ("Room." and "Room" would be
// one file there).
std::string harmlessCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const bool reserved = std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        out += (reserved || code < 0x20 || code == 0x7F) ? '_' : c;
    }
    for (auto end = out.size(); end > 0 && (out[end - 1] == '.' || out[end - 1] == ' '); --end) out[end - 1] = '_';
    return out;
}

// Windows opens a device for these names, whatever follows the first dot and
// whatever the letter case: "nul.txt" is NUL. The superscript digits count
// as digits there too.
bool isDeviceName(std::string_view stem) {
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    const auto lower = toLower(stem);
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
        if (lower == device) return true;
    if (lower.size() < 4 || (lower.compare(0, 3, "com") != 0 && lower.compare(0, 3, "lpt") != 0)) return false;
    const auto number = std::string_view(lower).substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

std::string systemMessage(int error) { return std::generic_category().message(error); }

// A file this writer created and no one else: creating it fails when the
// name exists.
class ExclusiveFile {
public:
    ExclusiveFile() = default;
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;
    ~ExclusiveFile() { close(); }

    // 0, or the errno of the failure (EEXIST: the name is taken).
    int create(const fs::path& path) {
        errno = 0;
#ifdef _WIN32
        descriptor_ =
            _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
        descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        return descriptor_ >= 0 ? 0 : (errno != 0 ? errno : EIO);
    }

    // All of it, on the disk: a file that takes its final name is whole.
    // 0, or the errno of the failure.
    int writeAll(std::string_view bytes) {
        while (!bytes.empty()) {
#ifdef _WIN32
            const auto piece = static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1u << 30));
            const int written = _write(descriptor_, bytes.data(), piece);
#else
            const auto written = ::write(descriptor_, bytes.data(), bytes.size());
#endif
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return written < 0 ? errno : EIO;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
#ifdef _WIN32
        return _commit(descriptor_) == 0 ? 0 : errno;
#else
        return ::fsync(descriptor_) == 0 ? 0 : errno;
#endif
    }

    // 0, or the errno of the failure.
    int close() {
        if (descriptor_ < 0) return 0;
#ifdef _WIN32
        const int closed = _close(descriptor_);
#else
        const int closed = ::close(descriptor_);
#endif
        descriptor_ = -1;
        return closed == 0 ? 0 : errno;
    }

private:
    int descriptor_ = -1;
};

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Writes `bytes` to a fresh temporary file beside `target` (hidden, named
// after it); its path, or none with `reason` set and nothing left behind.
std::optional<fs::path> writeTemporary(const fs::path& target, std::string_view bytes, std::string& reason) {
    std::mt19937_64 random{std::random_device{}()};
    const auto folder = target.parent_path();
    const auto name = pathToUtf8(target.filename());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto temporary = folder / pathFromUtf8("." + name + "." + std::to_string(random() % 1000000) + ".part");
        ExclusiveFile file;
        if (const int created = file.create(temporary); created == EEXIST) {
            continue;
        } else if (created != 0) {
            reason = systemMessage(created);
            return std::nullopt;
        }
        int failed = file.writeAll(bytes);
        if (const int closed = file.close(); failed == 0) failed = closed;
        if (failed != 0) {
            reason = systemMessage(failed);
            removeQuietly(temporary);
            return std::nullopt;
        }
        return temporary;
    }
    reason = "no free temporary name";
    return std::nullopt;
}

// The link failed because this file system has no hard links (FAT on a
// memory stick, some network shares), not because of the name.
bool noHardLinksHere(const std::error_code& code) {
    return code == std::errc::operation_not_permitted || code == std::errc::operation_not_supported ||
           code == std::errc::not_supported || code == std::errc::function_not_supported ||
           code == std::errc::too_many_links || code == std::errc::cross_device_link;
}

enum class Publication { published, taken, failed };

// Gives the written temporary file the name `target` if no file has it.
// A hard link does that in one step and fails on a taken name. Without hard
// links the name is first claimed with an empty file of our own, which the
// temporary then replaces: only that placeholder is ever replaced.
Publication publish(const fs::path& temporary, const fs::path& target, bool& hardLinks, std::string& reason) {
    std::error_code code;
    if (hardLinks) {
        fs::create_hard_link(temporary, target, code);
        if (!code) {
            removeQuietly(temporary);
            return Publication::published;
        }
        if (code == std::errc::file_exists) return Publication::taken;
        if (!noHardLinksHere(code)) {
            reason = code.message();
            return Publication::failed;
        }
        hardLinks = false;
    }
    ExclusiveFile placeholder;
    const int claimed = placeholder.create(target);
    if (claimed == EEXIST) return Publication::taken;
    if (claimed == 0) {
        placeholder.close();
        fs::rename(temporary, target, code);
        if (!code) return Publication::published;
        removeQuietly(target);
    }
    reason = claimed != 0 ? systemMessage(claimed) : code.message();
    return Publication::failed;
}

}  // namespace

std::optional<std::string> safeFileNamePart(std::string_view text) {
    if (text.empty() || text == "." || text == "..") return std::nullopt;
    auto out = harmlessCharacters(text);
    const auto stemEnd = std::min(out.find('.'), out.size());
    if (isDeviceName(std::string_view(out).substr(0, stemEnd))) out.insert(stemEnd, "_");
    return out;
}

namespace {

struct SafeName {
    std::string name;
    std::string extension;
};

std::optional<SafeName> safeParts(std::string_view name, std::string_view extension) {
    auto safeName = safeFileNamePart(name);
    // An extension names no device: "Room.aux" is a plain file.
    if (!safeName || extension.empty() || extension == "." || extension == "..") return std::nullopt;
    return SafeName{std::move(*safeName), harmlessCharacters(extension)};
}

// FOLDER/FILE, or none when it would not be in that folder.
std::optional<fs::path> fileInFolder(const std::string& folder, const std::string& file) {
    if (folder.empty()) return std::nullopt;
    auto base = pathFromUtf8(folder).lexically_normal();
    if (base.filename().empty()) base = base.parent_path();  // a trailing separator
    const auto path = (base / pathFromUtf8(file)).lexically_normal();
    // With the separators gone this holds; checked anyway, as the last word.
    if (path.parent_path() != base) return std::nullopt;
    return path;
}

}  // namespace

std::optional<fs::path> downloadFilePath(const std::string& folder, std::string_view name, std::string_view extension) {
    const auto parts = safeParts(name, extension);
    if (!parts) return std::nullopt;
    return fileInFolder(folder, parts->name + "." + parts->extension);
}

std::optional<fs::path> writeNewFile(const std::string& folderUtf8, std::string_view name, std::string_view extension,
                                     std::string_view bytes, std::string& error) {
    const auto first = downloadFilePath(folderUtf8, name, extension);
    const auto parts = safeParts(name, extension);
    if (!first || !parts) {
        error = "\"" + std::string(name) + "\" ." + std::string(extension) + " can not be a file in " + folderUtf8;
        return std::nullopt;
    }
    std::string reason;
    const auto temporary = writeTemporary(*first, bytes, reason);
    if (!temporary) {
        error = "cannot write in " + folderUtf8 + ": " + reason;
        return std::nullopt;
    }
    bool hardLinks = true;
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const auto target = copy == 1 ? *first
                                      : first->parent_path() / pathFromUtf8(parts->name + " (" + std::to_string(copy) +
                                                                            ")." + parts->extension);
        switch (publish(*temporary, target, hardLinks, reason)) {
            case Publication::published:
                return target;
            case Publication::taken:
                continue;
            case Publication::failed:
                removeQuietly(*temporary);
                error = "cannot write " + pathToUtf8(target) + ": " + reason;
                return std::nullopt;
        }
    }
    removeQuietly(*temporary);
    error = "no free name for " + pathToUtf8(first->filename()) + " in " + folderUtf8;
    return std::nullopt;
}

bool writeFileReplacing(const fs::path& path, std::string_view bytes, std::string& error) {
    const auto temporary = writeTemporary(path, bytes, error);
    if (!temporary) return false;
    std::error_code renamed;
    fs::rename(*temporary, path, renamed);
    if (renamed) {
        error = renamed.message();
        removeQuietly(*temporary);
        return false;
    }
    return true;
}

}  // namespace ferlo
