/*
 * Brings the set of connections in line with what the user asked for and which devices are
 * favourites. A periodic tick and each new user request run the same pass: it collects the wanted
 * changes from the requests and the scan results, then connects or disconnects through the device
 * set. Acting on a request does not remove it, so a lost connection is tried again by a later
 * pass. The time of each device's last attempt is remembered to space out the retries.
 */
#include "session/connection_supervisor.h"

#include "base/debug_log.h"
#include "session/connections_set.h"
#include "session/highlighted_devices.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"

#include <algorithm>

namespace ferlo {

ConnectionSupervisor::ConnectionSupervisor(Clock& clock, ScanDevicesList& scanDevices, ConnectionsSet& connectionSet,
                                           const StorageEngine& storageEngine, HighlightedDevices& highlightedDevices)
    : clock_(clock),
      scanDevices_(scanDevices),
      connectionSet_(connectionSet),
      storageEngine_(storageEngine),
      highlightedDevices_(highlightedDevices) {}

ConnectionSupervisor::~ConnectionSupervisor() = default;

void ConnectionSupervisor::startConnectionSupervisor() {
    // The old timer goes before the new one is made, so a second start never has two running side
    // by side.
    timer_.reset();
    timer_ = clock_.startPeriodic(kTickInterval, [this] { connectionSupervisorTasks(); });
}

// The result points into requests_ and is not a copy: setUserRequest and the pass change the
// stored request through it.
ConnectionSupervisorRequest* ConnectionSupervisor::findRequest(const std::string& id) {
    const auto it = std::find_if(requests_.begin(), requests_.end(),
                                 [&](const ConnectionSupervisorRequest& request) { return request.physicalID == id; });
    return it == requests_.end() ? nullptr : &*it;
}

const ConnectionSupervisorRequest* ConnectionSupervisor::findRequest(const std::string& id) const {
    const auto it = std::find_if(requests_.begin(), requests_.end(),
                                 [&](const ConnectionSupervisorRequest& request) { return request.physicalID == id; });
    return it == requests_.end() ? nullptr : &*it;
}

std::optional<ConnectionSupervisorRequest> ConnectionSupervisor::getRequestFromPhysicalID(const std::string& id) const {
    const auto* request = findRequest(id);
    if (request == nullptr) return std::nullopt;
    return *request;
}

// Overwrites the device's existing request, so a connection and a disconnection for one ID never
// stand side by side and the latest wish wins.
void ConnectionSupervisor::setUserRequest(const std::string& id, RequestType type) {
    if (auto* request = findRequest(id)) {
        request->type = type;
        request->source = RequestSource::user;
    } else {
        requests_.push_back(ConnectionSupervisorRequest{type, RequestSource::user, id});
    }
}

void ConnectionSupervisor::requestConnection(const std::string& id) {
    // Stored before the pass runs, so that the pass sees a user's request and skips the retry
    // wait.
    setUserRequest(id, RequestType::connection);
    highlightedDevices_.setDeviceAtTop(id);
    connectionSupervisorTasks();
}

void ConnectionSupervisor::requestDisconnection(const std::string& id) {
    setUserRequest(id, RequestType::disconnection);
    connectionSupervisorTasks();
}

bool ConnectionSupervisor::canTryConnection(const std::string& id) const {
    const auto* request = findRequest(id);
    if (request != nullptr && request->type == RequestType::connection && request->source == RequestSource::user)
        return true;
    const auto it = std::find_if(memory_.begin(), memory_.end(),
                                 [&](const ConnectionSupervisorMemoryItem& item) { return item.physicalID == id; });
    // The division drops the fraction: an attempt 1999 ms ago counts as 1 second. A device with no
    // remembered attempt may be tried at once.
    if (it != memory_.end() && (clock_.now() - it->lastAttempt) / 1000 < kRetryWholeSeconds) return false;
    return true;
}

void ConnectionSupervisor::connectionSupervisorTasks() {
    std::vector<std::string> toConnect;
    std::vector<std::string> toDisconnect;
    const auto addOnce = [](std::vector<std::string>& list, const std::string& id) {
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
    };

    for (const auto& request : requests_) {
        // No interface reaches the device at present; its request stays stored and counts again
        // once the scan lists one.
        if (scanDevices_.getCommunicationInterfacesOf(request.physicalID).empty()) continue;
        addOnce(request.type == RequestType::connection ? toConnect : toDisconnect, request.physicalID);
    }
    for (const auto& entry : scanDevices_.entries()) {
        if (!storageEngine_.isFavourite(entry.physicalID)) continue;
        const auto* request = findRequest(entry.physicalID);
        // A user's disconnection outranks the favourite mark; otherwise the next tick would
        // reconnect the device.
        const bool userSaidNo =
            request != nullptr && request->type == RequestType::disconnection && request->source == RequestSource::user;
        if (!userSaidNo) addOnce(toConnect, entry.physicalID);
    }

    for (const auto& id : toConnect) {
        // Skipping here leaves a user request marked as the user's, so if this link drops later,
        // the first new attempt goes without the wait.
        if (const auto* device = connectionSet_.getDevice(id); device && (device->isConnected() || device->isLoading()))
            continue;
        if (!canTryConnection(id)) continue;
        // Not awaited: the outcome shows in the device set, and the next
        // tick looks again.
        connectionSet_.addConnection(id);
        if (auto* request = findRequest(id); request && request->type == RequestType::connection) {
            // The user's request buys one immediate attempt. From the next pass on it counts as
            // the system's, and canTryConnection holds it to the retry wait instead of trying at
            // every tick.
            request->source = RequestSource::system;
        } else {
            logLine("ConnectionSupervisor BUG: can't find connectionRequest while trying to connect.");
        }
        // The wait runs from the start of the attempt, whatever its outcome.
        const auto remembered =
            std::find_if(memory_.begin(), memory_.end(), [&](const auto& item) { return item.physicalID == id; });
        if (remembered != memory_.end()) {
            remembered->lastAttempt = clock_.now();
        } else {
            memory_.push_back(ConnectionSupervisorMemoryItem{id, clock_.now()});
        }
    }

    // Repeated at each pass while the request stands and the device is in the set.
    for (const auto& id : toDisconnect)
        if (auto* device = connectionSet_.getDevice(id)) device->disconnect();
}

}  // namespace ferlo
