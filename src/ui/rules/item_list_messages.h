#pragma once

#include "memory/item_list_transfers.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ferlo {

// The item list screen's questions and messages. Each names the device by
// the name the user knows it by (its alias) and the element by its slot's
// label and name, so that with two devices of one model nobody has to guess
// which device a question is about.

std::string replaceQuestion(const std::string& device, const std::string& element);
std::string deleteQuestion(const std::string& device, const std::string& element);
std::string deleteAllQuestion(const std::string& device);
std::string renameTitle(const std::string& device, const std::string& element);

// Under the rename field while the user types: what the device will store,
// and how much of its room that takes ("Stored as "Bhne Crunch" · 11 of 31
// characters").
std::string renamePreviewText(const std::string& typed, const std::vector<std::string>& names, int slot);

// After a download: the file's name and the folder it is in.
std::string savedMessage(const std::string& filePath);
// After "download all": how many files went into which folder.
std::string savedAllMessage(const ItemListTransfers::BatchResult& result, const std::string& folder);

// A failed upload that left its element incomplete in `slotLabel`.
std::string incompleteUploadMessage(const std::string& device, const std::string& slotLabel,
                                    const ItemListTransfers::IncompleteElement& element);
// What became of an element left incomplete once its device was back.
std::string incompleteRemovedMessage(const std::string& device, const std::string& slotLabel,
                                     const std::string& element, bool removed);

// The slot the user agreed to replace holds something else by the time the file is ready.
std::string slotChangedMessage(const std::string& slotLabel);

// A file that was cut to the slot's length, and by how much ("trimmed to 43 ms").
std::string uploadNoteMessage(const std::string& element, const std::string& note);

}  // namespace ferlo
