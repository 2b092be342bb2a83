#pragma once

#include "base/change_notifier.h"

#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;

// Which devices the user looked at, most recent last, each once. The main
// page shows the most recent one that is browsed.
class HighlightedDevices final : public ChangeNotifier {
public:
    explicit HighlightedDevices(const ConnectionsSet& connectionSet) : connectionSet_(connectionSet) {}

    void setDeviceAtTop(const std::string& id);
    // The most recent browsed device; failing that, the device set's last
    // connected one ("" when none is browsed).
    std::string getHighlightedPhysicalID() const;

    const std::vector<std::string>& devices() const { return devices_; }

private:
    const ConnectionsSet& connectionSet_;
    std::vector<std::string> devices_;
};

}  // namespace ferlo
