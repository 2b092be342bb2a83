/*
 * Checks a chosen file against the shape of a list and turns it into a name and upload digits, or
 * into a reason for refusal. The item type decides the path: WAV reader, the file's own bytes, or
 * a model conversion whose result then passes the same size check as a file read directly. Each
 * path ends in one call of the caller's callback, and only the model path may make it after the
 * function has returned. Errors are clauses that read on from the file's name.
 */
#include "memory/file_preparation.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "memory/element_format.h"
#include "memory/file_path.h"
#include "memory/model_conversion.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ferlo {

namespace {

std::string fileNameOf(const std::string& path) { return pathToUtf8(pathFromUtf8(path).filename()); }

// `reason` is a short clause that follows the file's name.
PreparedFile failed(const std::string& fileName, std::string reason) {
    // Braced initializers run left to right, so the full error copies `reason` before the next
    // field moves it away.
    return PreparedFile{std::nullopt, fileName + ": " + reason, std::move(reason), ""};
}

PreparedFile prepared(std::string name, std::string content, std::string note = {}) {
    return PreparedFile{FilesMetadata{std::move(name), std::move(content)}, "", "", std::move(note)};
}

// The bytes of a file of at most `limit` bytes; none, and why, when it cannot
// be read or is larger.
std::optional<std::string> readSmallFile(const std::string& path, std::int64_t limit, std::string& reason) {
    const auto file = pathFromUtf8(path);
    std::error_code code;
    // The size is tested before reading, so an oversized file is never loaded. The limit holds for
    // gzip lists too, as the data must fit once decompressed.
    const auto size = std::filesystem::file_size(file, code);
    if (code) {
        reason = "cannot be read (" + code.message() + ")";
        return std::nullopt;
    }
    if (size > static_cast<std::uintmax_t>(limit)) {
        logLine("getFilesNameAndContent: fileContent is greater than node.itemSize. Decompressed it can't fit");
        reason =
            "holds " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " an element holds";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file whose size could be read may still refuse to open; without this test it would pass as
    // an empty one.
    if (!in.is_open() || (!in.good() && !in.eof())) {
        reason = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// The upload digits of an element's bytes: compressed for a gzip list, as
// they are otherwise. None when they do not make an element of the list:
// without gzip exactly its size, with gzip less than it. The stream holds
// the file alone, not padded to the element's size: its own length tells a
// download where the file ends, zeros of its own at the end included.
std::optional<std::string> uploadContentOf(const ListShape& list, std::string bytes) {
    std::optional<std::string> content = std::move(bytes);
    if (list.gzip) content = gzipCompress(*content);
    // The added 1 is the "gz" mark, two digits or one byte. For a size of 4096 a stream of 4095
    // bytes still fits; one of 4096 is refused.
    const bool fits = content && !content->empty() &&
                      (list.gzip ? static_cast<std::int64_t>(content->size()) + 1 <= list.size
                                 : static_cast<std::int64_t>(content->size()) == list.size);
    if (!fits) return std::nullopt;
    return list.gzip ? compressedUploadDigits(*content, list.chunk) : toLowerHex(*content);
}

}  // namespace

FileConverters standardFileConverters(ModelConversion* conversion,
                                      std::function<void(const std::optional<ProcessDescriptor>& card)> onCard) {
    FileConverters converters;
    converters.wavToElement = [](const std::string& path, int rate, std::size_t count) {
        return wavFileToElement(path, rate, count);
    };
    // Leaves convertModel empty, which prepareFile tests before calling it. Otherwise the lambda
    // below keeps the bare pointer, so `conversion` must outlive the returned converters.
    if (!conversion) return converters;
    converters.convertModel = [conversion, onCard](const std::string& path, const std::string& elementName,
                                                   std::int64_t size, FileConverters::ModelDone done) {
        const bool started =
            conversion->convert(path, elementName, size, onCard, [done](const ModelConversionResult& result) {
                if (result.outcome == ModelConversionOutcome::converted)
                    done(result.digits, "");
                else if (result.outcome == ModelConversionOutcome::stopped)
                    done(std::nullopt, "was not converted: the conversion was stopped");
                else
                    done(std::nullopt, "could not be converted");
            });
        // When no conversion started, `done` is called here, so that the caller still gets an
        // answer.
        if (!started) done(std::nullopt, "cannot be converted now: another model is being converted");
    };
    return converters;
}

std::string fileExtensionForList(const ListShape& list) {
    // The item type of a WAV list may carry a rate, so it cannot serve as the extension:
    // "wav_44100" still takes "wav" files.
    return startsWith(list.itemType, "wav") ? std::string("wav") : fileExtensionOf(list.itemType);
}

void prepareFile(const ListShape& list, const std::string& path, const FileConverters& converters,
                 std::function<void(PreparedFile)> done) {
    const auto fileName = fileNameOf(path);
    // The reader is asked for list.size / 4 samples, four bytes each: an element of 8192 bytes
    // holds 2048. The file's extension is not tested in this branch.
    if (startsWith(list.itemType, "wav")) {
        // Any letter case: ".WAV" is as good as ".wav".
        auto element = converters.wavToElement ? converters.wavToElement(path, wavRateOf(list.itemType),
                                                                         static_cast<std::size_t>(list.size / 4))
                                               : WavElement{"", "cannot be converted: no WAV reader", std::nullopt};
        // Empty digits are the sign of failure, whether or not the reader gave a reason.
        if (element.digits.empty()) {
            done(failed(fileName, element.error.empty() ? std::string("cannot be converted") : element.error));
            return;
        }
        // Cuts the dot and three letters: "Room.wav" becomes "Room". A name of four characters or
        // fewer stays whole.
        const auto name = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : fileName;
        const auto note =
            element.trimmedToMs ? "trimmed to " + std::to_string(*element.trimmedToMs) + " ms" : std::string();
        done(prepared(name, std::move(element.digits), note));
        return;
    }
    const auto extension = fileExtensionOf(list.itemType);
    // Only an empty item type gets here, as a bare "pst" still yields an extension. Without this
    // test, the next one would look for a name ending in a lone dot.
    if (extension.empty()) {
        done(failed(fileName, "cannot go into this list: it takes no files"));
        return;
    }
    if (endsWith(fileName, "." + extension)) {
        std::string reason;
        auto bytes = readSmallFile(path, list.size, reason);
        if (!bytes) {
            done(failed(fileName, std::move(reason)));
            return;
        }
        auto content = uploadContentOf(list, std::move(*bytes));
        if (!content) {
            logLine(
                "getFilesNameAndContent: fileContent is empty or (!gzip && fileContent.length != node.itemSize) || "
                "(gzip && fileContent.length + 1 > node.itemSize).");
            done(failed(fileName, "does not make an element of " + std::to_string(list.size) + " bytes"));
            return;
        }
        // The extra 1 is the dot: for "Lead.abc" and extension "abc", 8 - 3 - 1 leaves "Lead".
        done(prepared(fileName.substr(0, fileName.size() - extension.size() - 1), std::move(*content)));
        return;
    }
    // The list's own ".flamp" files were handled above; only ".nam" models need converting.
    if (list.itemType == "flamp" && endsWith(fileName, ".nam")) {
        if (!converters.convertModel) {
            done(failed(fileName, "cannot be converted: no model converter"));
            return;
        }
        const auto name = fileName.substr(0, fileName.size() - 4);
        // A compressed list takes the converted model compressed, as any element.
        converters.convertModel(
            path, name, list.size, [name, fileName, done, list](std::optional<std::string> digits, std::string error) {
                // The digits go back to bytes so that the size check and any compression work as
                // for a file from disk. This may run after prepareFile has returned, which is why
                // the lambda holds copies of all it uses.
                const auto bytes = digits ? fromHex(*digits) : std::nullopt;
                auto content = bytes ? uploadContentOf(list, *bytes) : std::nullopt;
                // The converter's own reason wins; without one, undecodable digits and a wrong
                // size give the same message.
                if (!content)
                    done(failed(fileName, error.empty() ? "does not fit the list once converted" : std::move(error)));
                else
                    done(prepared(name, std::move(*content)));
            });
        return;
    }
    done(failed(fileName, "does not end in ." + extension));
}

}  // namespace ferlo
