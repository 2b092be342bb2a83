/*
 * Fills localized templates with device, element, slot and file names for the item list's
 * questions, titles and results. Some functions only name a template and its placeholders; the
 * rename preview and the batch, upload and removal results first choose between templates by the
 * state they are given. No state is kept between calls.
 */
#include "ui/rules/item_list_messages.h"

#include "memory/element_format.h"
#include "memory/element_names.h"
#include "memory/file_path.h"
#include "ui/rules/app_localizations.h"

#include <filesystem>

namespace ferlo {

namespace {

std::string fileName(const std::filesystem::path& path) { return pathToUtf8(path.filename()); }

}  // namespace

std::string replaceQuestion(const std::string& device, const std::string& element) {
    return filledText("itemReplaceMessage", {{"item", element}, {"device", device}});
}

std::string deleteQuestion(const std::string& device, const std::string& element) {
    return filledText("itemDeletionMessageNamed", {{"item", element}, {"device", device}});
}

std::string deleteAllQuestion(const std::string& device) {
    return filledText("itemsDeletionMessageNamed", {{"device", device}});
}

std::string renameTitle(const std::string& device, const std::string& element) {
    return filledText("renameItemNamed", {{"item", element}, {"device", device}});
}

// The cases run in a fixed order: nothing typed shows just the limit, a name of which nothing
// remains says so, and only then is the stored form described. When both flags are set, the text
// about a unique name wins over the one about a changed name.
std::string renamePreviewText(const std::string& typed, const std::vector<std::string>& names, int slot) {
    const auto preview = renamePreview(typed, names, slot);
    if (typed.empty()) return filledText("renameRoom", {{"limit", std::to_string(kNameMaxCharacters)}});
    if (preview.stored.empty()) return filledText("renameNothingStored", {});
    // The count comes from the stored name, not the typed text, so characters dropped or added on
    // the way are reflected.
    const auto room = filledText("renameLength", {{"count", std::to_string(preview.stored.size())},
                                                  {"limit", std::to_string(kNameMaxCharacters)}});
    if (preview.madeUnique) return filledText("renameMadeUnique", {{"stored", preview.stored}}) + " · " + room;
    if (preview.changed) return filledText("renameStoredAs", {{"stored", preview.stored}}) + " · " + room;
    return room;
}

std::string savedMessage(const std::string& filePath) {
    const auto path = pathFromUtf8(filePath);
    // Only the last folder is named, not the whole path: "/home/u/Files/a.wav" gives "a.wav" and
    // "Files".
    return filledText("itemSavedIn", {{"file", fileName(path)}, {"folder", fileName(path.parent_path())}});
}

std::string savedAllMessage(const ItemListTransfers::BatchResult& result, const std::string& folder) {
    auto shownFolder = fileName(pathFromUtf8(folder));
    // A path that ends in a separator has no file name part, so it is shown in full instead of as
    // an empty name; "/data/out" shows as "out".
    if (shownFolder.empty()) shownFolder = folder;
    const std::vector<std::pair<std::string, std::string>> values{{"count", std::to_string(result.saved.size())},
                                                                  {"folder", shownFolder}};
    if (!result.failed) return filledText("itemsSavedIn", values);
    // After a failure the saved count follows only if some files were saved; otherwise the failure
    // text stands alone instead of reporting 0 files.
    return filledText("itemDownloadsFailed", {}) +
           (result.saved.empty() ? "" : " " + filledText("itemsSavedIn", values));
}

std::string incompleteUploadMessage(const std::string& device, const std::string& slotLabel,
                                    const ItemListTransfers::IncompleteElement& element) {
    const std::vector<std::pair<std::string, std::string>> values{
        {"item", element.name}, {"slot", slotLabel}, {"device", device}};
    // Uncertainty is tested first, so an element that is also waiting for removal still gets the
    // "maybe" text.
    if (element.uncertain) return filledText("itemUploadMaybeIncomplete", values);
    if (element.removalPending) return filledText("itemUploadIncompleteLater", values);
    return filledText("itemUploadIncomplete", values);
}

std::string incompleteRemovedMessage(const std::string& device, const std::string& slotLabel,
                                     const std::string& element, bool removed) {
    return filledText(removed ? "itemIncompleteRemoved" : "itemIncompleteNotRemoved",
                      {{"item", element}, {"slot", slotLabel}, {"device", device}});
}

std::string slotChangedMessage(const std::string& slotLabel) {
    return filledText("itemSlotChanged", {{"slot", slotLabel}});
}

std::string uploadNoteMessage(const std::string& element, const std::string& note) {
    return filledText("itemUploadNote", {{"item", element}, {"note", note}});
}

}  // namespace ferlo
