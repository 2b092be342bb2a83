#pragma once

#include "ui/rules/list_selector_rules.h"

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// What the item list screen knows when it draws its rows.
struct ItemListView {
    std::vector<std::string> names;  // the names the rows show (cached while updating)
    int interestedIndex = -1;        // the slot of the running operation
    double progress = 0;             // of the running operation
    bool updating = false;           // an operation runs or ended less than 2 s ago
    bool readOnly = false;           // the list only offers downloads
};

// One row: what it shows and which of its buttons work.
struct ItemRow {
    std::string label;  // "<group> - <name>", or "<group> - Empty" for a free slot
    std::string name;
    bool empty = false;
    double progress = -1;  // -1 when the row has no operation
    bool download = false;
    bool upload = false;
    bool rename = false;
    bool remove = false;
    bool moveUp = false;
    bool moveDown = false;
    friend bool operator==(const ItemRow&, const ItemRow&) = default;
};

std::vector<ItemRow> itemListRows(const ItemListView& view, const BankLabelOf& groupLabel);

// The top bar's batches: their one message at the end, "" when there is none.
std::string batchUploadMessage(bool failed, bool excess);

// A file that could not be prepared and why, a short clause that follows its
// name ("declares no sampling rate"; "" when there is none to give).
struct RefusedFile {
    std::string name;
    std::string reason;
};

// The files that could not be prepared, one a line under the heading, each
// with its reason: "- Room.wav: is empty". `wav`: impulse responses;
// otherwise files must end in "." + extension.
std::string refusedFilesMessage(bool wav, const std::string& extension, const std::vector<RefusedFile>& files);

}  // namespace ferlo
