#pragma once

#include "base/clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class DeviceDirectory;

// A program-change number selects an entry when it is 0..127; anything else
// (the screen writes -1) leaves the entry without one.
bool isProgramChange(long long value);

// One press on a program-change row: +1 (plus), -1 (minus) or 0 (the last
// button). Stepping past either end removes the association; the last button
// toggles between removed and program 0.
long long stepProgramChange(long long value, int step);

// The list held by a "midipc" control: none unless `path` names a control whose
// `ref` names a parameter list and whose displayed value is a list of whole
// numbers. A value that is not a list is logged as a format error.
std::optional<std::vector<long long>> getPCList(const DeviceDirectory& devices, const std::string& physicalID,
                                                const std::string& path);

// Some program change (0..127) selects more than one entry.
bool hasDuplicatePrograms(const std::vector<long long>& list);

// The label of row `index` (from 0): "#1:".
std::string programChangeRowLabel(std::size_t index);

// The edits of one program-change screen. Every edit writes the whole list.
// While such a write still waits in the queue, the next edit builds on it: the
// control's own value may already be older again (its pending value lasts
// three seconds), and building on it would overwrite the queued edit.
class ProgramChangeEditor {
public:
    ProgramChangeEditor();

    // What the rows show and the edits build on: the queued list while one
    // waits, else the control's list.
    std::optional<std::vector<long long>> currentList(DeviceDirectory& devices, const std::string& physicalID,
                                                      const std::string& path) const;

    // Row `index` stepped by `step`; false (nothing written) when there is no
    // list or the row is beyond its end.
    bool change(DeviceDirectory& devices, const std::string& physicalID, const std::string& path, std::size_t index,
                int step);

    // A queued write of this screen has not gone out yet.
    bool writePending(DeviceDirectory& devices) const;

    // A write that never reports back (a full queue drops it without a word)
    // stops counting as waiting after this long.
    static constexpr Millis kPendingLimitMs = 10'000;

private:
    struct Pending {
        std::string physicalID;
        std::string path;
        std::vector<long long> list;
        std::uint64_t generation = 0;
        bool waiting = false;
        Millis queuedAt = 0;
    };
    std::shared_ptr<Pending> pending_;
};

}  // namespace ferlo
