#include "memory/file_preparation.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "memory/element_format.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ferlo {

namespace {

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

PreparedFile failed(std::string error) { return PreparedFile{std::nullopt, std::move(error)}; }

// The bytes of a file of at most `limit` bytes; none when it cannot be read
// or is larger.
std::optional<std::string> readSmallFile(const std::string& path, std::int64_t limit, std::string& error) {
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = "can not read " + path + ": " + code.message();
        return std::nullopt;
    }
    if (size > static_cast<std::uintmax_t>(limit)) {
        logLine("getFilesNameAndContent: fileContent is greater than node.itemSize. Decompressed it can't fit");
        error = fileNameOf(path) + " holds " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
                " an element holds";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = "can not read " + path;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::string fileExtensionForList(const ListShape& list) {
    return startsWith(list.itemType, "wav") ? std::string("wav") : fileExtensionOf(list.itemType);
}

void prepareFile(const ListShape& list, const std::string& path, const FileConverters& converters,
                 std::function<void(PreparedFile)> done) {
    const auto fileName = fileNameOf(path);
    if (startsWith(list.itemType, "wav")) {
        // Any letter case: ".WAV" is as good as ".wav".
        const std::string digits =
            converters.wavToString ? converters.wavToString(path, wavRateOf(list.itemType),
                                                            static_cast<std::size_t>(list.size / 4))
                                   : std::string();
        if (digits.empty()) {
            done(failed(fileName + " is no usable WAV file"));
            return;
        }
        const auto name = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : fileName;
        done(PreparedFile{FilesMetadata{name, digits}, ""});
        return;
    }
    const auto extension = fileExtensionOf(list.itemType);
    if (extension.empty()) {
        done(failed("the list takes no files"));
        return;
    }
    if (endsWith(fileName, "." + extension)) {
        std::string error;
        auto bytes = readSmallFile(path, list.size, error);
        if (!bytes) {
            done(failed(error));
            return;
        }
        if (list.gzip) {
            bytes->resize(static_cast<std::size_t>(list.size), '\0');
            bytes = gzipCompress(*bytes);
        }
        const bool fits = bytes && !bytes->empty() &&
                          (list.gzip ? static_cast<std::int64_t>(bytes->size()) + 1 <= list.size
                                     : static_cast<std::int64_t>(bytes->size()) == list.size);
        if (!fits) {
            logLine("getFilesNameAndContent: fileContent is empty or (!gzip && fileContent.length != node.itemSize) || "
                    "(gzip && fileContent.length + 1 > node.itemSize).");
            done(failed(fileName + " does not make an element of " + std::to_string(list.size) + " bytes"));
            return;
        }
        const auto name = fileName.substr(0, fileName.size() - extension.size() - 1);
        done(PreparedFile{
            FilesMetadata{name, list.gzip ? compressedUploadDigits(*bytes, list.chunk) : toLowerHex(*bytes)}, ""});
        return;
    }
    if (list.itemType == "flamp" && endsWith(fileName, ".nam")) {
        if (!converters.convertModel) {
            done(failed("no model converter for " + fileName));
            return;
        }
        const auto name = fileName.substr(0, fileName.size() - 4);
        converters.convertModel(path, name, list.size,
                                [name, done](std::optional<std::string> digits, std::string error) {
                                    if (!digits) done(failed(std::move(error)));
                                    else done(PreparedFile{FilesMetadata{name, std::move(*digits)}, ""});
                                });
        return;
    }
    done(failed(fileName + ": a file for this list must end in ." + extension));
}

}  // namespace ferlo
