/*
 * Works out what the item list shows: a row per slot with its label, progress and enabled buttons,
 * and the closing messages for batch uploads and refused files. Rows are rebuilt from the given
 * view on each call, and one zero-based index ties together the name, the group label, the running
 * operation and the limits for moving.
 */
#include "ui/rules/item_list_rules.h"

#include "ui/rules/app_localizations.h"

namespace ferlo {

namespace {

std::string catalogueText(const char* key) { return lookupAppLocalizations("en")->text(key); }

}  // namespace

std::vector<ItemRow> itemListRows(const ItemListView& view, const BankLabelOf& groupLabel) {
    std::vector<ItemRow> rows;
    rows.reserve(view.names.size());
    const bool idle = !view.updating;
    const bool running = view.interestedIndex >= 0;
    for (std::size_t i = 0; i < view.names.size(); ++i) {
        ItemRow row;
        row.name = view.names[i];
        row.empty = row.name.empty();
        // Without a label function slots count from 1, so "Hall" at index 0 reads "1 - Hall".
        row.label = (groupLabel ? groupLabel(i) : std::to_string(i + 1)) + " - " +
                    (row.empty ? catalogueText("emptySlot") : row.name);
        if (static_cast<int>(i) == view.interestedIndex) row.progress = view.progress;
        row.download = idle && !row.empty;
        // A read-only list leaves these buttons at their default of false.
        if (!view.readOnly) {
            row.upload = idle;
            row.rename = idle && !row.empty;
            row.remove = idle && !row.empty;
            // The arrows only wait for a running operation, not for the 2 s
            // in which the rows still show its cached names.
            row.moveUp = !running && i > 0;
            // The last row has nowhere to go: of three rows, indexes 0 and 1 can move down.
            row.moveDown = !running && i + 1 < view.names.size();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string batchUploadMessage(bool failed, bool excess) {
    std::string message;
    if (failed) message = catalogueText("itemUploadsFailed");
    // The line break is added only when both messages appear.
    if (excess) message += (message.empty() ? "" : "\r\n") + catalogueText("itemsExceeded");
    return message;
}

std::string refusedFilesMessage(bool wav, const std::string& extension, const std::vector<RefusedFile>& files) {
    if (files.empty()) return {};
    // Each file says why, so the heading claims no "Unknown error".
    std::string message = wav ? catalogueText("wavFilesNotParsed") : catalogueText("filesNotParsed") + "." + extension;
    for (const auto& file : files) message += "\r\n- " + file.name + (file.reason.empty() ? "" : ": " + file.reason);
    return message;
}

}  // namespace ferlo
