/*
 * Reads, steps and writes the list of program-change numbers that a control holds. An edit starts
 * from currentList, changes one entry with stepProgramChange, queues the whole list and remembers
 * it in a shared Pending record. Until that write settles or its time limit passes, further edits
 * of the same control start from the remembered list instead of the control's own.
 */
#include "ui/rules/midi_pc_rules.h"

#include "base/debug_log.h"
#include "base/numbers.h"
#include "tree/json.h"
#include "tree/node_control.h"
#include "tree/node_par_list.h"
#include "tree/node_write.h"

#include <set>

namespace ferlo {

bool isProgramChange(long long value) { return value >= 0 && value <= 127; }

long long stepProgramChange(long long value, int step) {
    if (step > 0) {
        // A value below -1 also lands on 0, the first program: -5 gives 0, just as -1 does.
        if (value < 127) return value + 1 < 0 ? 0 : value + 1;
        // Reached from 127 upwards: 127 becomes -1, while an out-of-range 200 becomes 0.
        return isProgramChange(value) ? -1 : 0;
    }
    if (step < 0) {
        // Stepping down brings values above the range back to its top, so 200 gives 127. From 0
        // the entry is removed, and from -1 it becomes 0.
        if (value > 0) return value - 1 > 127 ? 127 : value - 1;
        return isProgramChange(value) ? -1 : 0;
    }
    return isProgramChange(value) ? -1 : 0;
}

namespace {

std::optional<long long> wholeNumberOf(const Json& element) {
    if (element.is_number_integer()) {
        // An unsigned number above the largest signed 64-bit value would change its meaning in the
        // conversion below, so it is refused.
        if (element.is_number_unsigned() && element.get<unsigned long long>() > 0x7fffffffffffffffULL)
            return std::nullopt;
        return element.get<long long>();
    }
    // Anything else is read from its text: "7" counts, 7.0 and "seven" do not.
    return parseWholeNumber(element.is_string() ? element.get<std::string>() : jsonDump(element));
}

}  // namespace

std::optional<std::vector<long long>> getPCList(const DeviceDirectory& devices, const std::string& physicalID,
                                                const std::string& path) {
    const auto* control = dynamic_cast<const NodeControl*>(devices.getNodeFromPath(physicalID, path));
    if (!control || !dynamic_cast<const NodeParList*>(devices.getNodeFromPath(physicalID, control->ref)))
        return std::nullopt;
    const Json& shown = control->getActualValue();
    if (!shown.is_array()) {
        logLine("MidiPCScreen.getPCList: ERROR in value format");
        return std::nullopt;
    }
    std::vector<long long> list;
    list.reserve(shown.size());
    for (const auto& element : shown) {
        const auto number = wholeNumberOf(element);
        // One unreadable element rejects the whole list: skipping it would shift the later rows,
        // and an edit would then write the shortened list back.
        if (!number) return std::nullopt;
        list.push_back(*number);
    }
    return list;
}

bool hasDuplicatePrograms(const std::vector<long long>& list) {
    std::set<long long> seen;
    for (const auto value : list)
        if (isProgramChange(value) && !seen.insert(value).second) return true;
    return false;
}

std::string programChangeRowLabel(std::size_t index) { return "#" + std::to_string(index + 1) + ":"; }

ProgramChangeEditor::ProgramChangeEditor() : pending_(std::make_shared<Pending>()) {}

bool ProgramChangeEditor::writePending(DeviceDirectory& devices) const {
    return pending_->waiting && devices.clock().now() - pending_->queuedAt <= kPendingLimitMs;
}

std::optional<std::vector<long long>> ProgramChangeEditor::currentList(DeviceDirectory& devices,
                                                                       const std::string& physicalID,
                                                                       const std::string& path) const {
    // The control is read even when a queued list will be returned, so a control that is gone or
    // holds no valid list gives none in either case.
    auto fromDevice = getPCList(devices, physicalID, path);
    if (!fromDevice) return std::nullopt;
    if (writePending(devices) && pending_->physicalID == physicalID && pending_->path == path) return pending_->list;
    return fromDevice;
}

bool ProgramChangeEditor::change(DeviceDirectory& devices, const std::string& physicalID, const std::string& path,
                                 std::size_t index, int step) {
    auto list = currentList(devices, physicalID, path);
    if (!list || index >= list->size()) return false;
    (*list)[index] = stepProgramChange((*list)[index], step);

    // Looked up before pending_ is touched, so a failure here leaves the record of an earlier
    // queued edit intact.
    auto* control = findNodeToWrite<NodeControl>(devices, physicalID, path, "nodeControlTxData");
    if (!control) return false;
    Json value = Json::array();
    for (const auto number : *list) value.push_back(number);
    control->setCandidateValue(value);

    pending_->physicalID = physicalID;
    pending_->path = path;
    pending_->list = *list;
    // Set, like the generation, before the write is queued, so a callback that ran at once would
    // still find the state it has to clear.
    pending_->waiting = true;
    pending_->queuedAt = devices.clock().now();
    const auto generation = ++pending_->generation;
    // A later edit replaces this message in the queue, and with it these
    // callbacks: only the write that goes out last ends the wait.
    const std::weak_ptr<Pending> weak = pending_;
    // The weak pointer lets a callback run after the editor is gone. The generation check makes
    // callbacks of older edits do nothing: after edits 1 and 2, only number 2 clears the flag.
    const auto settled = [weak, generation](const std::string&) {
        if (auto pending = weak.lock(); pending && pending->generation == generation) pending->waiting = false;
    };
    queueValueWrite(devices, physicalID, path, controlValueText(value), true, settled, settled);
    return true;
}

}  // namespace ferlo
