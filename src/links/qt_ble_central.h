#pragma once

#include "links/ble_central.h"

#include <QBluetoothDeviceInfo>

#include <map>
#include <memory>
#include <string>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;
class QLowEnergyController;
class QLowEnergyService;

namespace ferlo {

// The BLE central over QtBluetooth (BlueZ). On Linux it stands in for the
// Windows back-end's central library: the same operations, mapped as follows.
//   radio state, its stream, on/off   -> QBluetoothLocalDevice host mode
//   scan start/stop, advertisements   -> QBluetoothDeviceDiscoveryAgent (low energy),
//                                        deviceDiscovered and deviceUpdated
//   connect/disconnect, link events   -> one QLowEnergyController per address
//   MTU and its changes               -> QLowEnergyController::mtu / mtuChanged
//   characteristic discovery          -> the devices' service object, discoverDetails
//   subscribe to a characteristic     -> writing its client configuration descriptor
//   notified values                   -> characteristicChanged of every service object
//   write                             -> writeCharacteristic, with or without response
// QtBluetooth delivers on the Qt event loop, which is the application's loop.
class QtBleCentral final : public BleCentral {
public:
    QtBleCentral();
    ~QtBleCentral() override;

    std::string initialise() override;
    BleRadioState radioState() const override;
    void setRadio(bool on, Result done) override;
    std::unique_ptr<BleSubscription> subscribeRadioState(std::function<void(BleRadioState)> onState) override;

    void startScan(Result done) override;
    void stopScan(Result done) override;
    std::unique_ptr<BleSubscription> subscribeAdvertisements(
        std::function<void(const BleAdvertisement&)> onAdvertisement, std::function<void(const std::string&)> onError,
        std::function<void()> onDone) override;

    std::string connect(const std::string& address) override;
    void disconnect(const std::string& address) override;
    bool isConnected(const std::string& address) const override;
    std::unique_ptr<BleSubscription> subscribeConnectionEvents(
        const std::string& address, std::function<void(bool connected)> onEvent,
        std::function<void(const std::string&)> onError) override;

    void requestMtu(const std::string& address,
                    std::function<void(std::optional<int> mtu, const std::string& error)> done) override;
    std::unique_ptr<BleSubscription> subscribeMtu(const std::string& address, std::function<void(int)> onMtu) override;
    void discoverCharacteristics(
        const std::string& address,
        std::function<void(const std::vector<std::string>& uuids, const std::string& error)> done) override;
    void subscribeCharacteristic(const std::string& address, const std::string& characteristic, Result done) override;
    std::unique_ptr<BleSubscription> subscribeNotifications(
        std::function<void(const BleNotification&)> onValue) override;
    void write(const std::string& address, const std::string& characteristic, const std::vector<std::uint8_t>& bytes,
               bool withResponse, Result done) override;

private:
    struct Peripheral;
    struct Listeners;

    template <typename Value>
    std::unique_ptr<BleSubscription> addListener(std::map<std::uint64_t, Value> Listeners::*member, Value value);
    Peripheral* find(const std::string& address) const;
    void openService(Peripheral& peripheral,
                     std::function<void(const std::vector<std::string>&, const std::string&)> done);

    std::unique_ptr<QBluetoothLocalDevice> local_;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent_;
    std::map<std::string, QBluetoothDeviceInfo> seen_;
    std::map<std::string, std::unique_ptr<Peripheral>> peripherals_;
    std::shared_ptr<Listeners> listeners_;
};

}  // namespace ferlo
