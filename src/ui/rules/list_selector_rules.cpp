/*
 * Holds the rules for showing, choosing, stepping through and saving the entries of a named list,
 * in two layers. The upper functions work on plain strings and vectors; the lower ones find the
 * nodes in the device tree, apply those rules and transmit the result. Choosing and stepping need
 * both the parameter-list node and the list it refers to, while saving needs only the former.
 */
#include "ui/rules/list_selector_rules.h"

#include "base/text.h"
#include "tree/json.h"
#include "tree/node_list.h"
#include "tree/node_par_list.h"
#include "tree/node_write.h"

#include <algorithm>

namespace ferlo {

namespace {

constexpr char kNoName[] = "--";

std::optional<std::size_t> firstPosition(const std::vector<std::string>& entries, const std::string& name) {
    const auto it = std::find(entries.begin(), entries.end(), name);
    if (it == entries.end()) return std::nullopt;
    return static_cast<std::size_t>(it - entries.begin());
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<ListSelectorRow> listSelectorRows(const std::vector<std::string>& entries, const std::string& displayed,
                                              const BankLabelOf& bankLabel) {
    std::vector<ListSelectorRow> rows;
    for (const auto& name : entries) {
        // Free slots get no row but still count as positions: in {"A", "", "B"} the label of "B"
        // is made from position 2.
        if (name.empty()) continue;
        // The name is taken from the entries themselves, so a position is always found and can be
        // dereferenced. Duplicates each get a row, with the same label.
        const auto position = firstPosition(entries, name);
        rows.push_back({bankLabel(*position) + " - " + name, name, name == displayed});
    }
    return rows;
}

std::optional<std::string> listSelectorStep(const std::vector<std::string>& named, const std::string& displayed,
                                            ListStep step) {
    // Keeps front(), back() and n - 1 below from meeting an empty list.
    if (named.empty()) return std::nullopt;
    const auto position = firstPosition(named, displayed);
    const std::size_t n = named.size();
    if (!position) return step == ListStep::previous ? named.front() : named.back();
    const std::size_t i = *position;
    // With {"A", "B", "C"}, previous from "A" gives "C" and next from "C" gives "A".
    if (step == ListStep::previous) return named[i == 0 ? n - 1 : i - 1];
    return named[i + 1 == n ? 0 : i + 1];
}

std::string presetFaceText(const std::vector<std::string>& entries, const std::string& displayed,
                           const BankLabelOf& bankLabel) {
    if (displayed.empty()) return kNoName;
    const auto position = firstPosition(entries, displayed);
    if (!position) return kNoName;
    return bankLabel(*position) + " - " + displayed;
}

std::string listFaceText(const std::string& displayed) { return displayed.empty() ? kNoName : displayed; }

std::optional<std::string> saveAsName(const std::string& typed, const std::vector<std::string>& named) {
    // Conversion comes before the duplicate check because the converted name is the one sent. With
    // "Lead" and "_Lead" taken, "Lead" ends up as "__Lead".
    std::string name = toASCIIString(typed);
    if (name.empty()) return std::nullopt;
    while (contains(named, name)) name.insert(name.begin(), '_');
    return name;
}

bool mayCreateNewEntry(std::size_t validElements, std::size_t elements) { return validElements < elements; }

std::string listSaveMessage(const std::string& path, const std::string& name) {
    // The name is user input: quoted as JSON, so a quote or a line break
    // cannot end the value or start another command.
    return writeCommandPrefix(path) + ":{\"value\":" + jsonQuote(name) + ",\"save\":\"save\"}";
}

ListSelection findListSelection(const DeviceDirectory& devices, const std::string& id, const std::string& path) {
    ListSelection selection;
    selection.node = dynamic_cast<NodeParList*>(devices.getNodeFromPath(id, path));
    // The list stays null if the first lookup failed or `ref` leads to another kind of node, and
    // the selection then tests false.
    if (selection.node) selection.list = dynamic_cast<NodeList*>(devices.getNodeFromPath(id, selection.node->ref));
    return selection;
}

BankLabelOf bankLabelsOf(const NodeList& list) {
    // The returned function keeps a reference, so it must not be called after the list is gone.
    return [&list](std::size_t position) { return list.elmNumberToGrpString(static_cast<long long>(position)); };
}

void chooseListEntry(DeviceDirectory& devices, const std::string& id, const std::string& path,
                     const std::string& name) {
    const auto selection = findListSelection(devices, id, path);
    // The options are read again here, since a name offered earlier may have left the list by the
    // time it is chosen.
    if (!selection || name.empty() || !contains(selection.node->getAllNonEmptyOptions(), name)) return;
    nodeParListTransmitData(devices, id, path, name);
}

void stepListSelection(DeviceDirectory& devices, const std::string& id, const std::string& path, ListStep step) {
    const auto selection = findListSelection(devices, id, path);
    if (!selection) return;
    // The step starts from the node's actual value and runs over non-empty options only, so free
    // slots are skipped.
    const auto name =
        listSelectorStep(selection.node->getAllNonEmptyOptions(), selection.node->getActualValue(), step);
    if (name) nodeParListTransmitData(devices, id, path, *name);
}

void transmitListSave(DeviceDirectory& devices, const std::string& id, const std::string& path,
                      const std::string& name, MessageCallback onDone) {
    if (!dynamic_cast<NodeParList*>(devices.getNodeFromPath(id, path))) return;
    devices.transmitMessage(id, listSaveMessage(path, name), true, onDone, onDone, writeReplacementKey(path));
}

}  // namespace ferlo
