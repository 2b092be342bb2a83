#pragma once

#include <string>

namespace ferlo {

class ConnectionsSet;

// Watches one device for a secondary screen or dialog: once the device is lost
// or leaves the secure state, every screen above the main page must close.
class SecondaryScreenGuard {
public:
    // Takes the device's secure state at the start, so the first check never closes.
    SecondaryScreenGuard(const ConnectionsSet& devices, std::string physicalID);

    // True when the screens must close now.
    bool check();

private:
    const ConnectionsSet& devices_;
    std::string physicalID_;
    bool wasBrowsed_ = false;
    bool wasSecure_ = false;
};

// Secondary screens refuse to open for a device whose session is not secure;
// a screen for no device ("") always opens.
bool secondaryScreenMayOpen(const ConnectionsSet& devices, const std::string& physicalID);

}  // namespace ferlo
