/*
 * Keeps device ids in order of last viewing and picks the newest one that is browsed, asking the
 * connection set afresh at each call.
 */
#include "session/highlighted_devices.h"

#include "session/connections_set.h"

#include <algorithm>

namespace ferlo {

void HighlightedDevices::setDeviceAtTop(const std::string& id) {
    // Erasing first moves a known id instead of duplicating it.
    std::erase(devices_, id);
    devices_.push_back(id);
    notifyListeners();
}

std::string HighlightedDevices::getHighlightedPhysicalID() const {
    const auto it = std::find_if(devices_.rbegin(), devices_.rend(),
                                 [this](const std::string& id) { return connectionSet_.isBrowsed(id); });
    return it != devices_.rend() ? *it : connectionSet_.getLastConnectedDevice();
}

}  // namespace ferlo
