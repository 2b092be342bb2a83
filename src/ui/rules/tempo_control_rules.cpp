/*
 * Builds the lock entries of the tempo control's menu and maps a chosen key back to its option.
 * tempoLockEntries asks tempoIsLocked whether to offer the free option, and tempoLockOptionOfKey
 * searches those same entries, so a key only has meaning with the list it came from.
 */
#include "ui/rules/tempo_control_rules.h"

namespace ferlo {

namespace {

// Keys that cannot meet the controls' own keys ("set_default_value", node paths).
constexpr char kKeyPrefix[] = "tempo_lock:";

}  // namespace

bool tempoIsLocked(const std::vector<std::string>& lockOptions, const std::string& displayedLock) {
    return !lockOptions.empty() && displayedLock != lockOptions.front();
}

std::vector<TempoLockEntry> tempoLockEntries(const std::vector<std::string>& lockOptions,
                                             const std::string& displayedLock, const std::string& lockWord) {
    std::vector<TempoLockEntry> entries;
    if (lockOptions.empty()) return entries;
    const bool locked = tempoIsLocked(lockOptions, displayedLock);
    if (locked) entries.push_back({lockOptions.front(), kKeyPrefix + std::to_string(0), lockOptions.front(), true});
    for (std::size_t i = 1; i < lockOptions.size(); ++i) {
        // With options Free, A and B and A displayed, this skips A, leaving Free under key index 0
        // and B under 2.
        if (locked && lockOptions[i] == displayedLock) continue;
        entries.push_back({lockWord + ": " + lockOptions[i], kKeyPrefix + std::to_string(i), lockOptions[i], false});
    }
    return entries;
}

std::optional<std::string> tempoLockOptionOfKey(const std::vector<TempoLockEntry>& entries, const std::string& key) {
    for (const auto& entry : entries) {
        if (entry.key == key) return entry.option;
    }
    return std::nullopt;
}

}  // namespace ferlo
