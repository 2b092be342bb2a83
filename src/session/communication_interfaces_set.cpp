/*
 * Owns the interfaces, passes their change notices on to its own listeners and starts discovery as
 * a chain: startFrom starts one supported interface, whose completion callback calls startFrom for
 * the next.
 */
#include "session/communication_interfaces_set.h"

#include "base/debug_log.h"

namespace ferlo {

CommunicationInterfacesSet::CommunicationInterfacesSet(ScanDevicesList& scanDevices) : scanDevices_(scanDevices) {}

CommunicationInterfacesSet::~CommunicationInterfacesSet() = default;

bool CommunicationInterfacesSet::registerInterface(std::unique_ptr<CommunicationInterface> communicationInterface) {
    if (!communicationInterface) return false;
    auto* added = communicationInterface.get();
    owned_.push_back(std::move(communicationInterface));
    view_.push_back(added);
    // Subscribed even when unsupported, so a change in any registered interface reaches the set's
    // listeners.
    subscriptions_.push_back(added->subscribe([this] { notifyListeners(); }));
    const bool supported = added->isSupported();
    if (!supported)
        logLine("CommunicationInterface interface non supported by this platform: -- " + added->getDescription() +
                "--");
    return supported;
}

void CommunicationInterfacesSet::startCommunicationInterfaces(std::function<void()> done) {
    startFrom(0, std::move(done));
}

void CommunicationInterfacesSet::startFrom(std::size_t index, std::function<void()> done) {
    while (index < view_.size() && !view_[index]->isSupported()) ++index;
    // Reached past the last interface, or at once when none is supported; done runs in both cases.
    if (index >= view_.size()) {
        if (done) done();
        return;
    }
    std::weak_ptr<int> alive = alive_;
    // An interface that never calls back stops the chain here: those after it are not started and
    // done is not run.
    view_[index]->initScanEngine(scanDevices_, [this, alive, index, done = std::move(done)]() mutable {
        if (alive.expired()) return;
        startFrom(index + 1, std::move(done));
    });
}

}  // namespace ferlo
