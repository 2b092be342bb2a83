#pragma once

#include "base/clock.h"
#include "base/debug_log.h"
#include "session/communication_interface.h"
#include "session/communication_interfaces_set.h"
#include "session/connection_supervisor.h"
#include "session/connections_set.h"
#include "session/highlighted_devices.h"
#include "session/scan_devices_list.h"
#include "session/storage_engine.h"

#include <memory>
#include <string>
#include <vector>

namespace ferlo {

class CredentialStore;

// The application-wide registers, once per application, and the order in which
// they start. The user interface reaches them by these names; nothing else in
// the core knows this object, each class gets its collaborators handed in, so
// a test builds a fresh world per case.
//
// Building it starts the device tick (the device set's 20 ms timer); start()
// does the rest of the start-up.
class ApplicationCore {
public:
    // The clock and the credential store outlive the core. `documentsFolder`
    // holds the local store's file ("" when the platform gave no folder).
    ApplicationCore(Clock& clock, std::string documentsFolder, CredentialStore& credentials);
    ~ApplicationCore();
    ApplicationCore(const ApplicationCore&) = delete;
    ApplicationCore& operator=(const ApplicationCore&) = delete;

    // Registers the interfaces in the links' start-up order (TCP/IP, the two
    // inactive BLE back-ends, serial, Windows BLE; any other after them, as
    // given), starts the supported ones one after the other without waiting
    // for them, loads the local store and starts the supervisor. Once only.
    void start(std::vector<std::unique_ptr<CommunicationInterface>> interfaces);
    bool interfacesStarted() const { return interfacesStarted_; }

    ScanDevicesList& scanDevices() { return scanDevices_; }
    CommunicationInterfacesSet& communicationInterfaces() { return communicationInterfaces_; }
    StorageEngine& storageEngine() { return storageEngine_; }
    ConnectionsSet& connectionSet() { return connectionSet_; }
    HighlightedDevices& highlightedDevices() { return highlightedDevices_; }
    ConnectionSupervisor& connectionSupervisor() { return connectionSupervisor_; }
    // The log store is the one process-wide object: every layer writes to it.
    DebugRows& debugRows() { return ferlo::debugRows(); }

private:
    // Declared in dependency order: each register only refers to those above
    // it, so they also go in the right order.
    ScanDevicesList scanDevices_;
    CommunicationInterfacesSet communicationInterfaces_;
    StorageEngine storageEngine_;
    ConnectionsSet connectionSet_;
    HighlightedDevices highlightedDevices_;
    ConnectionSupervisor connectionSupervisor_;
    bool started_ = false;
    bool interfacesStarted_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
