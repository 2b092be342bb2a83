#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ferlo {

// A firmware file as the update control checks it before anything is sent.
struct FirmwareFile {
    std::string name;                   // the file's name, for the progress line
    std::optional<std::string> bytes;   // none when the file is refused
    std::string message;                // the user's message when refused
    bool warning = false;               // a warning rather than an error
};

// The messages, word for word.
inline constexpr const char* kFirmwareUpdateError = "Error during the Firmware update procedure. Please try again.";
inline constexpr const char* kFirmwareUpdateDone = "Firmware update completed. Reboot the device to make it effective.";

// Reads the file at `path` for a device whose firmware files end in
// "." + `extension` (case-sensitive). A file above `maxBytes` is refused
// before it is read.
FirmwareFile readFirmwareFile(const std::string& path, const std::string& extension, std::int64_t maxBytes);

}  // namespace ferlo
