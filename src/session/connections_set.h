#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"
#include "session/connection.h"
#include "session/device_connections.h"
#include "tree/device_directory.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class CommunicationInterface;
class ScanDevicesList;
class StorageEngine;

// Every logical device the application has connected since it started, in
// order of creation, and the door through which screens reach them: each
// operation takes the physical identifier first and answers a neutral value
// (none, false, "", an empty list) for a device it does not hold. Devices are
// never removed. Creating the set starts the 20 ms device tick.
class ConnectionsSet final : public ChangeNotifier, public DeviceDirectory {
public:
    using Done = std::function<void()>;

    static constexpr Millis kDeviceTickInterval = 20;

    // Everything given outlives the set; the store is also the password store
    // of every connection.
    ConnectionsSet(Clock& clock, ScanDevicesList& scanDevices, StorageEngine& storageEngine,
                   TokenHashSettings tokenHash = {});
    ~ConnectionsSet() override;
    ConnectionsSet(const ConnectionsSet&) = delete;
    ConnectionsSet& operator=(const ConnectionsSet&) = delete;

    // Creates the device on first use, then connects it; `done` once its
    // connect() has done its part.
    void addConnection(const std::string& id, Done done = {});

    DeviceConnections* getDevice(const std::string& id) const;
    const std::vector<std::unique_ptr<DeviceConnections>>& devices() const { return devices_; }

    // DeviceDirectory
    Node* getNodeFromPath(const std::string& id, const std::string& path) const override;
    void transmitMessage(const std::string& id, const std::string& text, bool forceAsciiCheck = true,
                         MessageCallback onComplete = {}, MessageCallback onFail = {},
                         std::optional<std::string> replaceIfStartsWith = std::nullopt) override;
    std::optional<std::string> getCachedBrowseResponse(const std::string& id) const override;
    Clock& clock() override { return clock_; }

    bool isConnected(const std::string& id) const;
    bool isBrowsed(const std::string& id) const;
    bool isLoading(const std::string& id) const;
    bool isSecure(const std::string& id) const;
    bool requiresPassword(const std::string& id) const;
    bool sessionRefused(const std::string& id) const;
    bool isConnectedToInterface(const std::string& id, const CommunicationInterface* communicationInterface) const;
    std::optional<bool> nodeIsReadOnly(const std::string& id, const std::string& path) const;
    FirmwareUpdateHandlerPlaceholder* getFWUpdateHandler(const std::string& id) const;
    // A transfer's message, on one link of the device; false when it could not
    // be queued (no such device, none of its links connected and browsed, or
    // a full queue): no callback will come.
    bool transmitTransferMessage(const std::string& id, const std::string& text, MessageCallback onComplete,
                                 MessageCallback onFail);
    void requestPriority(const std::string& id);
    void releasePriority(const std::string& id);
    std::vector<NodeControl*> getControllersOf(const std::string& id, const std::string& path) const;
    std::vector<MultiControlNodeData> getMultiControllers(const std::string& id) const;

    Node* getSelectedFolder(const std::string& id) const;
    void setSelectedFolder(const std::string& id, const std::string& path);
    Node* getFolderControllerRootNode(const std::string& id) const;
    void setFolderControllerRootNode(const std::string& id, const std::string& path);
    std::optional<bool> getVFolderVisibility(const std::string& id, const std::string& path) const;
    void setVFolderVisibility(const std::string& id, const std::string& path, bool visible);

    std::optional<std::any> getSessionDataItem(const std::string& id, const std::string& key) const;
    void setSessionDataItem(const std::string& id, const std::string& key, std::any value, bool createOnly = false);

    // The browsed device whose current run of browsed connections began last
    // (the earlier device on equal times); "" when none is browsed.
    std::string getLastConnectedDevice() const;

private:
    void deviceTick();

    Clock& clock_;
    ScanDevicesList& scanDevices_;
    StorageEngine& storageEngine_;
    ConnectionContext connectionContext_;
    std::vector<std::unique_ptr<DeviceConnections>> devices_;
    std::vector<Subscription> deviceSubscriptions_;
    std::unique_ptr<Timer> deviceTick_;
};

}  // namespace ferlo
