#pragma once

#include "base/clock.h"
#include "links/ble_central.h"
#include "links/ble_rules.h"
#include "session/communication_interface.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// Which peripheral a physical identifier was last seen on.
struct BLEDeviceCache {
    std::string device;  // the library's address of the peripheral
    std::string mac;     // physical identifier
};

// The BLE back-end for a central library that scans without filters and
// hands over one peripheral per result. Scanning follows the adapter. It
// counts as unsupported until something sets `supported`; on the desktop
// nothing does, so start-up logs it and never starts it.
class BluvexCommunicationInterface final : public CommunicationInterface {
public:
    static constexpr Millis kTaskInterval = 5000;

    BluvexCommunicationInterface(Clock& clock, BleCentral& central);
    ~BluvexCommunicationInterface() override;

    void setDeviceUseQuery(ble::DeviceUseQuery query) { deviceUse_ = std::move(query); }

    bool isSupported() const override { return supported.value_or(false); }
    bool isActive() const override { return isSupported() && adapterState == BleRadioState::on; }
    std::string getDescription() const override { return "BLE interface based on bluvex"; }
    std::string className() const override { return kBluvexInterfaceName; }
    // It lists nothing on the desktop, so its priority never takes part in a choice.
    int getPriority() const override { return 0; }
    LinkIcon getIconData() const override { return LinkIcon::bluetooth; }

    void initScanEngine(ScanDevicesList& scanDevices, Done done) override;
    std::unique_ptr<Connection> createConnection(const ConnectionContext& context, const std::string& connectionId,
                                                 Connection::GetNodesSystem getNodesSystem,
                                                 Connection::GetPhysicalID getPhysicalID, const std::string& name,
                                                 Connection::Notification onChange,
                                                 Connection::Notification onDisconnect,
                                                 Connection::Notification onConnect) override;

    void onAdapterState(BleRadioState state);
    void onScanResults(const std::vector<BleAdvertisement>& results);
    void restartScan();
    void stopScan();
    void bleTasks();

    // The peripheral last seen with this identifier, "" when none.
    std::string deviceFor(const std::string& mac) const;

    std::optional<bool> supported;
    BleRadioState adapterState = BleRadioState::off;
    std::unique_ptr<BleSubscription> scanSubscription;
    // Never pruned: a connection made later looks its peripheral up here.
    std::vector<BLEDeviceCache> bleDevicesMemory;

private:
    Clock& clock_;
    BleCentral& central_;
    ble::DeviceUseQuery deviceUse_;
    ScanDevicesList* scanDevices_ = nullptr;
    std::unique_ptr<BleSubscription> adapterSubscription_;
    std::unique_ptr<Timer> taskTimer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
