#pragma once

#include "base/clock.h"
#include "links/ble_central.h"
#include "links/ble_rules.h"
#include "session/communication_interface.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ferlo {

enum class StartAndStopOperations { start, stop };

// One BLE address recognised as one of the devices.
struct DevicesCache {
    std::string address;     // upper-cased library address, the key
    std::string macAddress;  // physical identifier, "" until known
    std::string name;        // "" until known
};

// The desktop BLE link. Scanning follows the radio: switching it on or off
// queues a start or a stop, and a one-second task carries out one of them per
// tick, so a radio flapping on and off never has the library start and stop
// on top of each other. Devices are listed once their address, identifier and
// name are all known, and leave after 30 silent seconds.
class TesselCommunicationInterface final : public CommunicationInterface {
public:
    static constexpr Millis kTaskInterval = 1000;

    TesselCommunicationInterface(Clock& clock, BleCentral& central);
    ~TesselCommunicationInterface() override;

    // Whether a device is connected or loading through this link; until it is
    // given every device counts as unused.
    void setDeviceUseQuery(ble::DeviceUseQuery query) { deviceUse_ = std::move(query); }

    bool isSupported() const override { return true; }
    std::string getDescription() const override { return "BLE interface based on tessel"; }
    std::string className() const override { return kTesselInterfaceName; }
    int getPriority() const override { return 1; }
    LinkIcon getIconData() const override { return LinkIcon::bluetooth; }
    std::string getToggleString() const override;
    void toggleAction() override;
    bool isActive() const override { return bleState == BleRadioState::on; }

    void initScanEngine(ScanDevicesList& scanDevices, Done done) override;
    std::unique_ptr<Connection> createConnection(const ConnectionContext& context, const std::string& connectionId,
                                                 Connection::GetNodesSystem getNodesSystem,
                                                 Connection::GetPhysicalID getPhysicalID, const std::string& name,
                                                 Connection::Notification onChange,
                                                 Connection::Notification onDisconnect,
                                                 Connection::Notification onConnect) override;

    void onRadioState(BleRadioState state);
    void onAdvertisement(const BleAdvertisement& advertisement);
    void bleTasks();

    BleRadioState bleState = BleRadioState::off;
    std::deque<StartAndStopOperations> pendingScanOperations;
    bool scanStarted = false;
    std::vector<DevicesCache> devicesCache;

private:
    void queueStart();

    Clock& clock_;
    BleCentral& central_;
    ble::DeviceUseQuery deviceUse_;
    ScanDevicesList* scanDevices_ = nullptr;
    std::unique_ptr<BleSubscription> radioSubscription_;
    std::unique_ptr<BleSubscription> scanSubscription_;
    std::unique_ptr<Timer> taskTimer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
