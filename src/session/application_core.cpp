/*
 * Builds the application's registers and starts them once. start() sorts the interfaces it is
 * given by startUpRank, hands them to the interface set, sets their discovery going, then loads
 * the store and starts the supervisor without waiting for discovery to finish.
 */
#include "session/application_core.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ferlo {

namespace {

constexpr std::array<std::string_view, 5> kStartUpOrder = {
    kTcpIpInterfaceName, kRondelInterfaceName, kBluvexInterfaceName, kSerialInterfaceName, kTesselInterfaceName,
};

std::size_t startUpRank(const CommunicationInterface& communicationInterface) {
    const auto name = communicationInterface.className();
    const auto it = std::find(kStartUpOrder.begin(), kStartUpOrder.end(), name);
    // A name not in the list gets rank 5, behind the listed ones.
    return static_cast<std::size_t>(it - kStartUpOrder.begin());
}

}  // namespace

ApplicationCore::ApplicationCore(Clock& clock, std::string documentsFolder, CredentialStore& credentials)
    : scanDevices_(clock),
      communicationInterfaces_(scanDevices_),
      storageEngine_(std::move(documentsFolder), &credentials),
      connectionSet_(clock, scanDevices_, storageEngine_),
      highlightedDevices_(connectionSet_),
      connectionSupervisor_(clock, scanDevices_, connectionSet_, storageEngine_, highlightedDevices_) {}

ApplicationCore::~ApplicationCore() = default;

void ApplicationCore::start(std::vector<std::unique_ptr<CommunicationInterface>> interfaces) {
    if (started_) {
        logLine("ApplicationCore - start: already started, ignored.");
        return;
    }
    started_ = true;

    // Null entries go first, because the sort below dereferences every pointer.
    std::erase(interfaces, nullptr);
    // Stable, so interfaces of equal rank keep the order they were given in.
    std::stable_sort(interfaces.begin(), interfaces.end(),
                     [](const auto& a, const auto& b) { return startUpRank(*a) < startUpRank(*b); });
    for (auto& communicationInterface : interfaces)
        communicationInterfaces_.registerInterface(std::move(communicationInterface));

    // Started and left running: a slow interface holds up only those after it.
    std::weak_ptr<int> alive = alive_;
    // The callback may come after the core is gone. alive_ is the last member declared and so the
    // first destroyed, which makes the check fail before any register goes.
    communicationInterfaces_.startCommunicationInterfaces([this, alive] {
        if (!alive.expired()) interfacesStarted_ = true;
    });
    storageEngine_.init();
    connectionSupervisor_.startConnectionSupervisor();
}

}  // namespace ferlo
