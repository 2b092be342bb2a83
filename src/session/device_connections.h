#pragma once

#include "base/change_notifier.h"
#include "base/clock.h"
#include "session/connection.h"
#include "session/folder_controller.h"
#include "tree/multi_control_data.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

class CommunicationInterface;
class Node;
class NodeControl;
class NodesSystem;
class ScanDevicesList;
class StorageEngine;

// A value a screen keeps for a device while it stays browsed (the roaster's
// recipe builder keeps its mode and selection here). Emptied at every first
// browse.
struct SessionData {
    std::string key;
    std::any value;
};

// Stands in for the firmware-update handler until firmware update lands. What
// the device owes it already holds: one per device, made fresh at creation and
// at every first browse, so an update never runs on across a reconnection.
// `instance` tells two handlers apart.
struct FirmwareUpdateHandlerPlaceholder {
    std::uint64_t instance = 0;
};

// Everything the application knows about one physical device while it runs:
// its connections (one per interface it is linked through), its tree, the
// folder selection and session data of its screens. Created the first time
// the device is connected; lives as long as the device set.
//
// Connections are shared so that an awaited step can hold on to one across a
// wait without keeping it in the list; a connection removed from the list is
// released on the next turn of the loop, not inside its own handler, because
// the transport still has to finish the call that reported it.
class DeviceConnections final : public ChangeNotifier {
public:
    using Done = std::function<void()>;

    static constexpr const char* kProbeRequest = "read root\\sys\\_name";
    static constexpr const char* kBrowseRequest = "browse root";
    static constexpr int kProbeAttempts = 2;
    static constexpr const char* kDefaultRootNodePath = "root\\app";

    // Everything given outlives the device.
    DeviceConnections(std::string physicalID, Clock& clock, ScanDevicesList& scanDevices, StorageEngine& storageEngine,
                      ConnectionContext connectionContext);
    ~DeviceConnections() override;
    DeviceConnections(const DeviceConnections&) = delete;
    DeviceConnections& operator=(const DeviceConnections&) = delete;

    // Opens a connection over the preferred link of the device's scan entry.
    // `done` once the connection is added and its connect() started.
    void connect(Done done = {});
    // Closes every connection, last to first; `done` after the last.
    void disconnect(Done done = {});

    // Queued on every connection; only a connected, browsed one sends it.
    void transmitMessage(const std::string& text, bool forceAsciiCheck = true, AnswerCallback onComplete = {},
                         AnswerCallback onFail = {}, std::optional<std::string> replaceIfStartsWith = std::nullopt);
    // Queued on one connection only, the first that is connected and browsed:
    // a transfer's messages must reach the device once each. False when none
    // took it (no such connection, or its queue is full).
    bool transmitTransferMessage(const std::string& text, AnswerCallback onComplete, AnswerCallback onFail);
    // The device's part of the 20 ms tick.
    void deviceConnectionTasks();

    bool isConnected() const;
    bool isBrowsed() const;
    bool isLoading() const;
    bool isLoadingInterface(const CommunicationInterface* communicationInterface) const;
    bool isConnectedToInterface(const CommunicationInterface* communicationInterface) const;
    bool isSecure() const;
    bool requiresPassword() const;
    // Some link lost its session with a password the device had taken (see
    // Connection::sessionRefused): not a wrong password.
    bool sessionRefused() const;

    // Pauses the "read root" poll of every connection while a screen runs a
    // long transfer.
    void requestPriority();
    void releasePriority();

    // None without a tree or for a path that does not resolve; else whether
    // the node's name begins with "_".
    std::optional<bool> nodeIsReadOnly(const std::string& path) const;
    Node* getNodeFromPath(const std::string& path) const;
    std::vector<std::string> getEnablersOf(const std::string& path) const;
    std::vector<NodeControl*> getControllersOf(const std::string& path) const;
    std::vector<MultiControlNodeData> getMultiControllers() const;

    Node* getSelectedFolder() const;
    void setSelectedFolder(const std::string& path);
    Node* getFolderControllerRootNode() const;
    void setFolderControllerRootNode(const std::string& path);
    std::optional<bool> getVFolderVisibility(const std::string& path) const;
    void setVFolderVisibility(const std::string& path, bool visible);

    // Replaces the value of an existing key unless `createOnly`; appends a
    // new key.
    void setSessionDataItem(const std::string& key, std::any value, bool createOnly = false);
    std::optional<std::any> getSessionDataItem(const std::string& key) const;

    std::string physicalID;
    std::unique_ptr<NodesSystem> nodesSystem;  // none until the first accepted browse
    std::vector<std::shared_ptr<Connection>> connections;
    FolderController folderController;
    std::optional<Millis> firstBrowsedAt;   // start of the current run of browsed connections
    std::optional<std::string> knownAlias;  // the alias last seen in the tree
    std::unique_ptr<FirmwareUpdateHandlerPlaceholder> fwUpdateHandler;
    std::vector<SessionData> sessionData;

private:
    struct LinkChoice;

    void connectNext(std::shared_ptr<std::vector<LinkChoice>> choices, std::size_t index, Done done);
    void addConnection(std::shared_ptr<Connection> connection, CommunicationInterface* communicationInterface,
                       Done done);
    // Closes the device's connections on that interface one after the other.
    void closeConnectionsOn(CommunicationInterface* communicationInterface, Done done);
    void closeInTurn(std::shared_ptr<std::vector<std::weak_ptr<Connection>>> pending, Done done);

    void onChangeHandler(CommunicationInterface* communicationInterface);
    void onDisconnectHandler(CommunicationInterface* communicationInterface);
    void onConnectHandler(CommunicationInterface* communicationInterface);
    void probe(std::weak_ptr<Connection> connection, CommunicationInterface* communicationInterface, int attempt);
    void browse(std::weak_ptr<Connection> connection, CommunicationInterface* communicationInterface);
    void acceptBrowse(const std::shared_ptr<Connection>& connection, CommunicationInterface* communicationInterface,
                      const std::string& answer);

    void renewFirmwareUpdateHandler();
    void retire(std::shared_ptr<Connection> connection);
    std::string linkLabel(const CommunicationInterface* communicationInterface) const;

    Clock& clock_;
    ScanDevicesList& scanDevices_;
    StorageEngine& storageEngine_;
    ConnectionContext connectionContext_;
    std::uint64_t firmwareHandlersMade_ = 0;
    std::vector<std::shared_ptr<Connection>> retired_;
    // Continuations that outlive the device find this expired and stop.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The alias the tree reports (the value of "root\sys\alias"), none when it
// has no such item.
std::optional<std::string> treeAlias(const NodesSystem& tree);

}  // namespace ferlo
