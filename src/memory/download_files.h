#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

// Element names and list item types come from the device: as parts of a file
// name they are made harmless first, on every platform. / \ : * ? " < > |
// and control characters become "_", and so does each dot or space at the
// end (Windows drops them); a device name (CON, PRN, AUX, NUL, COM0-9,
// LPT0-9, in any letter case, alone or before a dot) gets "_" after it:
// "con.txt" becomes "con_.txt". "", "." and ".." are refused.
std::optional<std::string> safeFileNamePart(std::string_view text);

// FOLDER/NAME.EXTENSION for a downloaded element, both parts made safe (the
// folder is UTF-8 text); none when either is refused or the path would leave
// the folder.
std::optional<std::filesystem::path> downloadFilePath(const std::string& folder, std::string_view name,
                                                      std::string_view extension);

// Writes FOLDER/NAME.EXTENSION (made safe as above) and never over a file
// that exists: when the name is taken, the first free one of "NAME (2).EXT",
// "NAME (3).EXT"... The bytes go to a temporary file in the folder first,
// which then takes the final name only if that name is still free, so no
// half-written file ever carries it and two writers of one name both keep
// their files. The path written; none, with `error` set and nothing left in
// the folder, when it could not.
std::optional<std::filesystem::path> writeNewFile(const std::string& folderUtf8, std::string_view name,
                                                  std::string_view extension, std::string_view bytes,
                                                  std::string& error);

// Writes the file through a temporary one in the same folder renamed into
// place, so an existing file is only ever replaced by a complete one. False,
// with `error` set, when it could not.
bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace ferlo
