/*
 * Checks a chosen file step by step and returns at the first check that fails, with a message for
 * the user. `bytes` is set just on the last path, so its presence is what tells a caller that the
 * file was accepted.
 */
#include "memory/firmware_file.h"

#include "base/text.h"
#include "memory/file_path.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ferlo {

FirmwareFile readFirmwareFile(const std::string& path, const std::string& extension, std::int64_t maxBytes) {
    FirmwareFile file;
    const auto onDisk = pathFromUtf8(path);
    file.name = pathToUtf8(onDisk.filename());
    if (extension.empty()) {
        file.message = kFirmwareUpdateError;
        return file;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(onDisk, error)) {
        file.message = "Error: can't read the selected file.";
        return file;
    }
    if (!endsWith(path, "." + extension) || file.name.empty()) {
        file.message = "Error. Select a valid firmware file. Format must be ." + extension;
        file.warning = true;
        return file;
    }
    const auto size = std::filesystem::file_size(onDisk, error);
    if (error) {
        file.message = "Error: can't read the selected file.";
        return file;
    }
    // `maxBytes` must not be negative: cast to unsigned it would become a huge limit. The message
    // rounds down to whole MiB, so a limit of 67108864 reads as 64.
    if (size > static_cast<std::uintmax_t>(maxBytes)) {
        file.message = "Error: the selected file is larger than " + std::to_string(maxBytes / (1024 * 1024)) +
                       " MiB: it is no firmware of this device.";
        return file;
    }
    std::ifstream in(onDisk, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        file.message = "Error: can't read the selected file.";
        return file;
    }
    if (bytes.empty()) {
        file.message = "Error: can't parse the selected file.";
        return file;
    }
    file.bytes = std::move(bytes);
    return file;
}

}  // namespace ferlo
