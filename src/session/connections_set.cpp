/*
 * Keeps one DeviceConnections per physical identifier and passes calls on to the one that matches.
 * addConnection is where the list grows; the per-device queries and setters look the device up
 * with getDevice and create nothing. A periodic tick runs the tasks of the devices held. A change
 * in one device is passed on to the listeners of the whole set, so a screen can watch the set
 * alone.
 */
#include "session/connections_set.h"

#include "base/debug_log.h"
#include "session/storage_engine.h"

namespace ferlo {

ConnectionsSet::ConnectionsSet(Clock& clock, ScanDevicesList& scanDevices, StorageEngine& storageEngine,
                               TokenHashSettings tokenHash)
    : clock_(clock),
      scanDevices_(scanDevices),
      storageEngine_(storageEngine),
      connectionContext_{clock, storageEngine, tokenHash} {
    // Started in the body, once the other members are built, because the callback walks devices_.
    deviceTick_ = clock_.startPeriodic(kDeviceTickInterval, [this] { deviceTick(); });
}

// Members go in reverse order of declaration: the timer first, then the subscriptions, then the
// devices they watch.
ConnectionsSet::~ConnectionsSet() = default;

void ConnectionsSet::deviceTick() {
    // By index: a task may connect a device that is not in the set yet.
    const std::size_t count = devices_.size();
    // The count is taken before the pass, so a device added by a task waits for the next tick:
    // with two devices, the first adding a third, this pass runs indexes 0 and 1. Adding may also
    // move the vector's storage, which would break an iterator but not an index.
    for (std::size_t i = 0; i < count && i < devices_.size(); ++i) devices_[i]->deviceConnectionTasks();
}

// Linear search by exact identifier. The set owns each device on the heap and never drops it, so
// the pointer stays good while the set lives, also when the vector grows.
DeviceConnections* ConnectionsSet::getDevice(const std::string& id) const {
    for (const auto& device : devices_)
        if (device->physicalID == id) return device.get();
    return nullptr;
}

void ConnectionsSet::addConnection(const std::string& id, Done done) {
    if (getDevice(id) == nullptr) {
        devices_.push_back(
            std::make_unique<DeviceConnections>(id, clock_, scanDevices_, storageEngine_, connectionContext_));
        deviceSubscriptions_.push_back(devices_.back()->subscribe([this] { notifyListeners(); }));
        // Listeners hear of the new device before its first connect, while it has no link yet.
        notifyListeners();
    }
    // Looked up here so that a new and a known device take the same path. If the lookup failed,
    // `done` would be dropped uncalled.
    DeviceConnections* device = getDevice(id);
    if (device == nullptr) {
        logLine("ConnectionsSet - addConnection: can't find a suitable DeviceConnections item. ERROR");
        return;
    }
    device->connect(std::move(done));
}

Node* ConnectionsSet::getNodeFromPath(const std::string& id, const std::string& path) const {
    const auto* device = getDevice(id);
    return device ? device->getNodeFromPath(path) : nullptr;
}

// For an unknown device the message is dropped and neither callback runs. For a known one each
// link gets the message with its own copy of the callbacks, so they may run more than once.
void ConnectionsSet::transmitMessage(const std::string& id, const std::string& text, bool forceAsciiCheck,
                                     MessageCallback onComplete, MessageCallback onFail,
                                     std::optional<std::string> replaceIfStartsWith) {
    if (auto* device = getDevice(id))
        device->transmitMessage(text, forceAsciiCheck, std::move(onComplete), std::move(onFail),
                                std::move(replaceIfStartsWith));
}

std::optional<std::string> ConnectionsSet::getCachedBrowseResponse(const std::string& id) const {
    // Asks the store, not the device list, so a device not connected since the start can have an
    // answer too. An empty response counts as none.
    auto response = storageEngine_.getBrowseResponse(id);
    if (response.empty()) return std::nullopt;
    return response;
}

bool ConnectionsSet::isConnected(const std::string& id) const {
    const auto* device = getDevice(id);
    return device && device->isConnected();
}

bool ConnectionsSet::isBrowsed(const std::string& id) const {
    const auto* device = getDevice(id);
    return device && device->isBrowsed();
}

bool ConnectionsSet::isLoading(const std::string& id) const {
    const auto* device = getDevice(id);
    return device && device->isLoading();
}

bool ConnectionsSet::isSecure(const std::string& id) const {
    const auto* device = getDevice(id);
    return device && device->isSecure();
}

bool ConnectionsSet::requiresPassword(const std::string& id) const {
    const auto* device = getDevice(id);
    return device && device->requiresPassword();
}

bool ConnectionsSet::sessionRefused(const std::string& id) const {
    const auto* device = getDevice(id);
    return device && device->sessionRefused();
}

bool ConnectionsSet::isConnectedToInterface(const std::string& id,
                                            const CommunicationInterface* communicationInterface) const {
    const auto* device = getDevice(id);
    return device && device->isConnectedToInterface(communicationInterface);
}

std::optional<bool> ConnectionsSet::nodeIsReadOnly(const std::string& id, const std::string& path) const {
    const auto* device = getDevice(id);
    return device ? device->nodeIsReadOnly(path) : std::nullopt;
}

// The device owns the handler and replaces it when a new session begins, so ask again instead of
// keeping the pointer.
FirmwareUpdateHandlerPlaceholder* ConnectionsSet::getFWUpdateHandler(const std::string& id) const {
    const auto* device = getDevice(id);
    return device ? device->fwUpdateHandler.get() : nullptr;
}

bool ConnectionsSet::transmitTransferMessage(const std::string& id, const std::string& text, MessageCallback onComplete,
                                             MessageCallback onFail) {
    auto* device = getDevice(id);
    return device && device->transmitTransferMessage(text, std::move(onComplete), std::move(onFail));
}

void ConnectionsSet::requestPriority(const std::string& id) {
    if (auto* device = getDevice(id)) device->requestPriority();
}

void ConnectionsSet::releasePriority(const std::string& id) {
    if (auto* device = getDevice(id)) device->releasePriority();
}

std::vector<NodeControl*> ConnectionsSet::getControllersOf(const std::string& id, const std::string& path) const {
    const auto* device = getDevice(id);
    return device ? device->getControllersOf(path) : std::vector<NodeControl*>{};
}

std::vector<MultiControlNodeData> ConnectionsSet::getMultiControllers(const std::string& id) const {
    const auto* device = getDevice(id);
    return device ? device->getMultiControllers() : std::vector<MultiControlNodeData>{};
}

Node* ConnectionsSet::getSelectedFolder(const std::string& id) const {
    const auto* device = getDevice(id);
    return device ? device->getSelectedFolder() : nullptr;
}

void ConnectionsSet::setSelectedFolder(const std::string& id, const std::string& path) {
    if (auto* device = getDevice(id)) device->setSelectedFolder(path);
}

Node* ConnectionsSet::getFolderControllerRootNode(const std::string& id) const {
    const auto* device = getDevice(id);
    return device ? device->getFolderControllerRootNode() : nullptr;
}

void ConnectionsSet::setFolderControllerRootNode(const std::string& id, const std::string& path) {
    if (auto* device = getDevice(id)) device->setFolderControllerRootNode(path);
}

std::optional<bool> ConnectionsSet::getVFolderVisibility(const std::string& id, const std::string& path) const {
    const auto* device = getDevice(id);
    return device ? device->getVFolderVisibility(path) : std::nullopt;
}

void ConnectionsSet::setVFolderVisibility(const std::string& id, const std::string& path, bool visible) {
    if (auto* device = getDevice(id)) device->setVFolderVisibility(path, visible);
}

std::optional<std::any> ConnectionsSet::getSessionDataItem(const std::string& id, const std::string& key) const {
    const auto* device = getDevice(id);
    return device ? device->getSessionDataItem(key) : std::nullopt;
}

void ConnectionsSet::setSessionDataItem(const std::string& id, const std::string& key, std::any value,
                                        bool createOnly) {
    if (auto* device = getDevice(id)) device->setSessionDataItem(key, std::move(value), createOnly);
}

// For three devices browsed since 1000, 5000 and 5000 the second is the answer: it beats the
// first, and the third is not strictly later.
std::string ConnectionsSet::getLastConnectedDevice() const {
    const DeviceConnections* latest = nullptr;
    for (const auto& device : devices_) {
        // firstBrowsedAt keeps its value after the links are gone, so isBrowsed() has to rule out
        // devices that are away.
        if (!device->isBrowsed() || !device->firstBrowsedAt) continue;
        // Strictly later: on equal times the device created first stays.
        if (latest == nullptr || *device->firstBrowsedAt > *latest->firstBrowsedAt) latest = device.get();
    }
    return latest ? latest->physicalID : std::string();
}

}  // namespace ferlo
