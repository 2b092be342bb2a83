#include "memory/file_preparation.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "memory/element_format.h"
#include "memory/model_conversion.h"
#include "memory/wav_conversion.h"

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

// The upload digits of an element's bytes: compressed (padded to the
// element's size first) for a gzip list, as they are otherwise. None when
// they do not make an element of the list: without gzip exactly its size,
// with gzip less than it.
std::optional<std::string> uploadContentOf(const ListShape& list, std::string bytes) {
    std::optional<std::string> content = std::move(bytes);
    if (list.gzip) {
        content->resize(static_cast<std::size_t>(list.size), '\0');
        content = gzipCompress(*content);
    }
    const bool fits = content && !content->empty() &&
                      (list.gzip ? static_cast<std::int64_t>(content->size()) + 1 <= list.size
                                 : static_cast<std::int64_t>(content->size()) == list.size);
    if (!fits) return std::nullopt;
    return list.gzip ? compressedUploadDigits(*content, list.chunk) : toLowerHex(*content);
}

}  // namespace

FileConverters standardFileConverters(
    ModelConversion* conversion, std::function<void(const std::optional<ProcessDescriptor>& card)> onCard) {
    FileConverters converters;
    converters.wavToString = [](const std::string& path, int rate, std::size_t count) {
        return wavToString(path, rate, count);
    };
    if (!conversion) return converters;
    converters.convertModel = [conversion, onCard](const std::string& path, const std::string& elementName,
                                                   std::int64_t size, FileConverters::ModelDone done) {
        const bool started = conversion->convert(path, elementName, size, onCard,
                                                 [done](const ModelConversionResult& result) {
                                                     if (result.outcome == ModelConversionOutcome::converted)
                                                         done(result.digits, "");
                                                     else if (result.outcome == ModelConversionOutcome::stopped)
                                                         done(std::nullopt, "the model conversion was stopped");
                                                     else
                                                         done(std::nullopt, "the model conversion failed");
                                                 });
        if (!started) done(std::nullopt, "another model conversion is running");
    };
    return converters;
}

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
        auto content = uploadContentOf(list, std::move(*bytes));
        if (!content) {
            logLine("getFilesNameAndContent: fileContent is empty or (!gzip && fileContent.length != node.itemSize) || "
                    "(gzip && fileContent.length + 1 > node.itemSize).");
            done(failed(fileName + " does not make an element of " + std::to_string(list.size) + " bytes"));
            return;
        }
        const auto name = fileName.substr(0, fileName.size() - extension.size() - 1);
        done(PreparedFile{FilesMetadata{name, std::move(*content)}, ""});
        return;
    }
    if (list.itemType == "flamp" && endsWith(fileName, ".nam")) {
        if (!converters.convertModel) {
            done(failed("no model converter for " + fileName));
            return;
        }
        const auto name = fileName.substr(0, fileName.size() - 4);
        // A compressed list takes the converted model compressed, as any element.
        converters.convertModel(path, name, list.size,
                                [name, done, list](std::optional<std::string> digits, std::string error) {
                                    const auto bytes = digits ? fromHex(*digits) : std::nullopt;
                                    auto content = bytes ? uploadContentOf(list, *bytes) : std::nullopt;
                                    if (!content)
                                        done(failed(error.empty() ? "the converted model does not fit the list"
                                                                  : std::move(error)));
                                    else done(PreparedFile{FilesMetadata{name, std::move(*content)}, ""});
                                });
        return;
    }
    done(failed(fileName + ": a file for this list must end in ." + extension));
}

}  // namespace ferlo
