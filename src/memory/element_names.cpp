#include "memory/element_names.h"

#include "base/text.h"
#include "memory/element_format.h"

#include <algorithm>

namespace ferlo {

namespace {

constexpr char kUntitled[] = "Untitled";

// Whether a slot other than `slot` holds `stored`, compared as the device keeps names.
bool takenElsewhere(const std::string& stored, const std::vector<std::string>& names, int slot) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (static_cast<int>(i) != slot && !names[i].empty() && headerName(names[i]) == stored) return true;
    return false;
}

}  // namespace

std::string storedUploadName(std::string_view name, const std::vector<std::string>& names, int slot) {
    std::string base = headerName(name);
    if (base.empty()) base = kUntitled;
    if (!takenElsewhere(base, names, slot)) return base;
    // Stored forms are ASCII: a byte is a character, and a cut is a plain resize.
    for (std::size_t n = 1;; ++n) {
        const std::string suffix = " - " + std::to_string(n);
        const auto room = kNameMaxCharacters > suffix.size() ? kNameMaxCharacters - suffix.size() : 0;
        const std::string candidate = base.substr(0, std::min(room, base.size())) + suffix;
        if (!takenElsewhere(candidate, names, slot)) return candidate;
    }
}

std::optional<std::string> storedRenameName(std::string_view typed, const std::vector<std::string>& names, int slot) {
    std::string stored = headerName(typed);
    if (stored.empty()) return std::nullopt;
    // Each "_" in front pushes a character off the end; after 31 of them
    // every form has been tried.
    for (std::size_t tries = 0; tries <= kNameMaxCharacters; ++tries) {
        if (!takenElsewhere(stored, names, slot)) return stored;
        stored = headerName("_" + stored);
    }
    return std::nullopt;
}

RenamePreview renamePreview(std::string_view typed, const std::vector<std::string>& names, int slot) {
    RenamePreview preview;
    const auto stored = storedRenameName(typed, names, slot);
    preview.stored = stored.value_or("");
    preview.changed = preview.stored != typed;
    preview.madeUnique = stored && *stored != headerName(typed);
    return preview;
}

}  // namespace ferlo
