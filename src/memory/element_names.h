#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// Names as the device keeps them. A name header carries only the characters
// 1 to 126 and at most 31 of them, so two typed names can be stored as one:
// every uniqueness check compares stored forms, never typed ones.

// The name an upload into `slot` stores: the stored form of `name` (or
// "Untitled" when nothing of it can be carried), made unique among the
// other slots' names by " - 1", " - 2"... (the suffix kept whole, the name
// cut to make room). The slot's own element is being replaced: its name
// takes no part.
std::string storedUploadName(std::string_view name, const std::vector<std::string>& names, int slot);

// The name a rename of `slot` to `typed` stores: its stored form, with "_"
// put in front for as long as another slot holds that name. None when the
// typed text carries no character the device keeps (its header would read
// as a free slot), or no unique form is left.
std::optional<std::string> storedRenameName(std::string_view typed, const std::vector<std::string>& names, int slot);

// What the rename field shows while the user types.
struct RenamePreview {
    std::string stored;       // "" when nothing can be stored (ASCII: a byte a character)
    bool changed = false;     // the stored form differs from what was typed
    bool madeUnique = false;  // "_" was put in front of it
};
RenamePreview renamePreview(std::string_view typed, const std::vector<std::string>& names, int slot);

}  // namespace ferlo
