#pragma once

#include "tree/device_directory.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class NodeList;
class NodeParList;

// The bank label of an entry position of the list ("2B", or "5" without groups).
using BankLabelOf = std::function<std::string(std::size_t position)>;

// One row of the selector's pop-up: what it shows and the name it writes.
struct ListSelectorRow {
    std::string label;
    std::string name;
    bool selected = false;
    friend bool operator==(const ListSelectorRow&, const ListSelectorRow&) = default;
};

// One row per named entry, in list order. A name is labelled with the bank of
// the first position holding it, counted over all entries, free slots included.
std::vector<ListSelectorRow> listSelectorRows(const std::vector<std::string>& entries, const std::string& displayed,
                                              const BankLabelOf& bankLabel);

enum class ListStep { previous, next };

// The named entry a previous/next step writes, with wrap-around. A displayed
// name that is not among them steps to the first (previous) or the last (next)
// entry; without named entries there is nothing to write.
std::optional<std::string> listSelectorStep(const std::vector<std::string>& named, const std::string& displayed,
                                            ListStep step);

// The preset face: "<bank> - <name>", or "--" for an empty or unknown name.
std::string presetFaceText(const std::vector<std::string>& entries, const std::string& displayed,
                           const BankLabelOf& bankLabel);
// The parameter-list face: the name, or "--" when empty.
std::string listFaceText(const std::string& displayed);

// The name a "save as" sends for the typed text: printable ASCII only, none
// when nothing is left, and "_" in front while the list already holds it.
std::optional<std::string> saveAsName(const std::string& typed, const std::vector<std::string>& named);
// A new entry needs a free slot.
bool mayCreateNewEntry(std::size_t validElements, std::size_t elements);
// `write <path>:{"value":"<name>","save":"save"}`; an empty name overwrites the active entry.
std::string listSaveMessage(const std::string& path, const std::string& name);

// --- On the device tree.

// A parameter-list node together with the list its `ref` names.
struct ListSelection {
    NodeParList* node = nullptr;
    NodeList* list = nullptr;
    explicit operator bool() const { return node && list; }
};
ListSelection findListSelection(const DeviceDirectory& devices, const std::string& id, const std::string& path);
BankLabelOf bankLabelsOf(const NodeList& list);

// Writes the name when it is still a named entry; nothing otherwise.
void chooseListEntry(DeviceDirectory& devices, const std::string& id, const std::string& path,
                     const std::string& name);
void stepListSelection(DeviceDirectory& devices, const std::string& id, const std::string& path, ListStep step);
// Saves the device's settings under `name` (empty: over the active entry),
// replacing a save or write of the same node still waiting in the queue.
void transmitListSave(DeviceDirectory& devices, const std::string& id, const std::string& path,
                      const std::string& name, MessageCallback onDone);

}  // namespace ferlo
