#pragma once

#include "memory/item_list_transfers.h"
#include "memory/wav_conversion.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ferlo {

// Turns a chosen file into what a list of the device takes: an impulse
// response from a WAV file, a model from a model file through the converter,
// or the file's own bytes (compressed for gzip lists) when its extension is
// the list's.
struct FileConverters {
    // The element digits of a WAV file for `count` samples at `rate`, or why
    // the file cannot be used, and whether it was cut to the slot.
    std::function<WavElement(const std::string& path, int rate, std::size_t count)> wavToElement;
    // Converts a model file for a list of elements of `size` bytes; `done`
    // gets the digits, or none and why (a clause after the file's name).
    using ModelDone = std::function<void(std::optional<std::string> digits, std::string error)>;
    std::function<void(const std::string& path, const std::string& elementName, std::int64_t size, ModelDone done)>
        convertModel;
};

class ModelConversion;
struct ProcessDescriptor;

// The application's converters: the WAV reader, and `conversion` (when
// given) for model files, its progress card going to `onCard`.
FileConverters standardFileConverters(ModelConversion* conversion,
                                      std::function<void(const std::optional<ProcessDescriptor>& card)> onCard = {});

struct PreparedFile {
    std::optional<FilesMetadata> file;  // none: the file failed
    std::string error;                  // why, after the file's name: "Room.wav: declares no sampling rate"
    std::string reason;                 // the same without the name, for a list of refused files
    std::string note;                   // of a prepared file, what the user should know: "trimmed to 43 ms"
};

// The extension a file for this list must have: "wav" for impulse responses,
// the preset format or item type otherwise ("" when the list takes none).
std::string fileExtensionForList(const ListShape& list);

// Prepares one file; `done` once (at once, or when a model conversion ends).
void prepareFile(const ListShape& list, const std::string& path, const FileConverters& converters,
                 std::function<void(PreparedFile)> done);

}  // namespace ferlo
