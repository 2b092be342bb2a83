#pragma once

#include "base/change_notifier.h"
#include "session/communication_interface.h"

#include <functional>
#include <memory>
#include <vector>

namespace ferlo {

class ScanDevicesList;

// The register of every way of reaching devices, in registration order. It
// owns the interfaces: they live as long as the application does, and the
// scan list and connections refer to them by pointer.
class CommunicationInterfacesSet final : public ChangeNotifier {
public:
    explicit CommunicationInterfacesSet(ScanDevicesList& scanDevices);
    ~CommunicationInterfacesSet() override;
    CommunicationInterfacesSet(const CommunicationInterfacesSet&) = delete;
    CommunicationInterfacesSet& operator=(const CommunicationInterfacesSet&) = delete;

    // Keeps the interface even when this platform cannot run it (the device
    // list still shows it); answers whether it can.
    bool registerInterface(std::unique_ptr<CommunicationInterface> communicationInterface);

    // Starts the supported interfaces one after the other, each once the one
    // before it has started; `done` after the last.
    void startCommunicationInterfaces(std::function<void()> done = {});

    const std::vector<CommunicationInterface*>& interfaces() const { return view_; }

private:
    void startFrom(std::size_t index, std::function<void()> done);

    ScanDevicesList& scanDevices_;
    std::vector<std::unique_ptr<CommunicationInterface>> owned_;
    std::vector<CommunicationInterface*> view_;
    std::vector<Subscription> subscriptions_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
