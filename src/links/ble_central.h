#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferlo {

// The radio as the BLE library reports it; anything that is neither on nor off
// (unauthorised, resetting, absent) is "other".
enum class BleRadioState { on, off, other };

std::string bleRadioStateName(BleRadioState state);

// One advertisement or scan response as the library hands it over.
struct BleAdvertisement {
    std::string address;                         // the library's address of the peripheral
    std::string localName;                       // "" when this packet carries none
    std::string platformName;                    // the name the platform keeps for the peripheral
    std::vector<std::string> serviceUuids;       // as the library writes them: any case, maybe in braces
    std::vector<std::uint8_t> manufacturerData;  // company identifier (little-endian) first
};

// One event of the shared notified-value stream. Either field may be missing
// in what the library delivers; a value entry outside 0..255 is a library fault.
struct BleNotification {
    std::optional<std::string> address;
    std::optional<std::vector<int>> value;
};

// Cancels what it stands for when destroyed.
class BleSubscription {
public:
    virtual ~BleSubscription() = default;
};

// The BLE central the links drive. Every operation completes on the event
// loop; `Result` carries "" on success or the library's error text. Stream
// handlers are never called after their subscription is destroyed.
class BleCentral {
public:
    using Result = std::function<void(const std::string& error)>;

    virtual ~BleCentral() = default;

    // Starts the library (its helper program, its thread); "" when it runs.
    virtual std::string initialise() = 0;
    virtual BleRadioState radioState() const = 0;
    virtual void setRadio(bool on, Result done) = 0;
    [[nodiscard]] virtual std::unique_ptr<BleSubscription> subscribeRadioState(
        std::function<void(BleRadioState)> onState) = 0;

    virtual void startScan(Result done) = 0;
    virtual void stopScan(Result done) = 0;
    // `onError` for a failing stream, `onDone` when the library ends it.
    [[nodiscard]] virtual std::unique_ptr<BleSubscription> subscribeAdvertisements(
        std::function<void(const BleAdvertisement&)> onAdvertisement, std::function<void(const std::string&)> onError,
        std::function<void()> onDone) = 0;

    // Asks for a connection and returns without waiting for it; the outcome
    // arrives as a connection event. Returns the error text of a request the
    // library refuses at once, "" otherwise.
    virtual std::string connect(const std::string& address) = 0;
    virtual void disconnect(const std::string& address) = 0;
    virtual bool isConnected(const std::string& address) const = 0;
    [[nodiscard]] virtual std::unique_ptr<BleSubscription> subscribeConnectionEvents(
        const std::string& address, std::function<void(bool connected)> onEvent,
        std::function<void(const std::string&)> onError) = 0;

    // The MTU of a connected peripheral, none with `error` set on failure.
    virtual void requestMtu(const std::string& address,
                            std::function<void(std::optional<int> mtu, const std::string& error)> done) = 0;
    // Changes of the MTU after the connection (renegotiation).
    [[nodiscard]] virtual std::unique_ptr<BleSubscription> subscribeMtu(const std::string& address,
                                                                        std::function<void(int)> onMtu) = 0;
    // The characteristic UUIDs of the devices' service, in the library's case.
    virtual void discoverCharacteristics(
        const std::string& address,
        std::function<void(const std::vector<std::string>& uuids, const std::string& error)> done) = 0;
    virtual void subscribeCharacteristic(const std::string& address, const std::string& characteristic,
                                         Result done) = 0;
    // Every notified value of every connected peripheral, on one stream.
    [[nodiscard]] virtual std::unique_ptr<BleSubscription> subscribeNotifications(
        std::function<void(const BleNotification&)> onValue) = 0;
    virtual void write(const std::string& address, const std::string& characteristic,
                       const std::vector<std::uint8_t>& bytes, bool withResponse, Result done) = 0;
};

}  // namespace ferlo
