#pragma once

#include "base/clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class ConnectionsSet;
class HighlightedDevices;
class ScanDevicesList;
class StorageEngine;

enum class RequestType { connection, disconnection };
enum class RequestSource { user, system };

// The latest wish for one device. It stands until the next user action on that
// device, also after it has been met: a device that drops out is connected
// again when it comes back into reach.
struct ConnectionSupervisorRequest {
    RequestType type = RequestType::connection;
    RequestSource source = RequestSource::user;
    std::string physicalID;
};

// When the supervisor last tried to connect a device.
struct ConnectionSupervisorMemoryItem {
    std::string physicalID;
    Millis lastAttempt = 0;
};

// Connects and disconnects devices on the user's behalf and keeps trying:
// every 2 seconds it acts on the standing requests and connects the
// favourites in reach, trying a device that does not come up at most once per
// 8 seconds. A fresh user request is acted on at once.
class ConnectionSupervisor {
public:
    static constexpr Millis kTickInterval = 2000;
    static constexpr std::int64_t kRetryWholeSeconds = 8;

    // Everything given outlives the supervisor.
    ConnectionSupervisor(Clock& clock, ScanDevicesList& scanDevices, ConnectionsSet& connectionSet,
                         const StorageEngine& storageEngine, HighlightedDevices& highlightedDevices);
    ~ConnectionSupervisor();
    ConnectionSupervisor(const ConnectionSupervisor&) = delete;
    ConnectionSupervisor& operator=(const ConnectionSupervisor&) = delete;

    // (Re)starts the 2-second tick.
    void startConnectionSupervisor();

    void requestConnection(const std::string& id);
    void requestDisconnection(const std::string& id);
    std::optional<ConnectionSupervisorRequest> getRequestFromPhysicalID(const std::string& id) const;
    bool canTryConnection(const std::string& id) const;

    // One step; the tick runs it.
    void connectionSupervisorTasks();

    const std::vector<ConnectionSupervisorRequest>& requests() const { return requests_; }

private:
    ConnectionSupervisorRequest* findRequest(const std::string& id);
    const ConnectionSupervisorRequest* findRequest(const std::string& id) const;
    void setUserRequest(const std::string& id, RequestType type);

    Clock& clock_;
    ScanDevicesList& scanDevices_;
    ConnectionsSet& connectionSet_;
    const StorageEngine& storageEngine_;
    HighlightedDevices& highlightedDevices_;
    std::unique_ptr<Timer> timer_;
    std::vector<ConnectionSupervisorRequest> requests_;
    std::vector<ConnectionSupervisorMemoryItem> memory_;
};

}  // namespace ferlo
