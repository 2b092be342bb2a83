/*
 * Reports a device's loss by comparing its state in the connection set with the state at the
 * previous check.
 */
#include "ui/rules/secondary_screen_guard.h"

#include "session/connections_set.h"

namespace ferlo {

SecondaryScreenGuard::SecondaryScreenGuard(const ConnectionsSet& devices, std::string physicalID)
    : devices_(devices), physicalID_(std::move(physicalID)), wasSecure_(devices.isSecure(physicalID_)) {}

bool SecondaryScreenGuard::check() {
    // Copied before the members are overwritten below, so one loss answers true once and the next
    // call starts from the new state.
    const bool wasBrowsed = wasBrowsed_;
    const bool wasSecure = wasSecure_;
    wasBrowsed_ = physicalID_.empty() || devices_.isBrowsed(physicalID_);
    wasSecure_ = devices_.isSecure(physicalID_);
    if (physicalID_.empty()) return false;
    return (wasBrowsed && !wasBrowsed_) || (wasSecure && !wasSecure_);
}

bool secondaryScreenMayOpen(const ConnectionsSet& devices, const std::string& physicalID) {
    return physicalID.empty() || devices.isSecure(physicalID);
}

}  // namespace ferlo
