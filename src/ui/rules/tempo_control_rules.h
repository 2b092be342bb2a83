#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// A lock-switching entry of the tempo control's menu: its label, its key and
// the lock option it writes.
struct TempoLockEntry {
    std::string label;
    std::string key;
    std::string option;
    bool unlocks = false;
    friend bool operator==(const TempoLockEntry&, const TempoLockEntry&) = default;
};

// The first lock option means "free"; any other displayed lock is locked.
bool tempoIsLocked(const std::vector<std::string>& lockOptions, const std::string& displayedLock);

// Unlocked: "<lock word>: <option>" for every lock source. Locked: the free
// option (unlock), then every other lock source.
std::vector<TempoLockEntry> tempoLockEntries(const std::vector<std::string>& lockOptions,
                                             const std::string& displayedLock, const std::string& lockWord);

// The option a chosen menu key writes; none for a key that is not a lock entry.
std::optional<std::string> tempoLockOptionOfKey(const std::vector<TempoLockEntry>& entries, const std::string& key);

}  // namespace ferlo
