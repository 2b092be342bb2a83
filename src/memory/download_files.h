#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

// Element names and list item types come from the device: as parts of a file
// name they are made harmless first. / \ : * ? " < > | and control characters
// become "_"; "", "." and ".." are refused.
std::optional<std::string> safeFileNamePart(std::string_view text);

// FOLDER/NAME.EXTENSION for a downloaded element, both parts made safe; none
// when either is refused or the path would leave the folder.
std::optional<std::filesystem::path> downloadFilePath(const std::string& folder, std::string_view name,
                                                      std::string_view extension);

// Writes the file through a temporary one in the same folder renamed into
// place, so an existing file is only ever replaced by a complete one. False,
// with `error` set, when it could not.
bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace ferlo
