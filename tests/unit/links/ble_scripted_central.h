/*
 * Stands in for the BLE layer so that connection code can be tested without a radio. The code
 * under test calls the overridden methods, which answer through their callbacks before returning,
 * using the public result and error fields that the test has set. In the other direction the test
 * calls the script methods, which pass events to the stored handlers. A subscription lives as long
 * as the object handed out for it, and destroying that object silences its handler.
 */
#pragma once

#include "links/ble_central.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ferlo::testing {

// A BLE central whose radio, peripherals and failures the test scripts. It
// answers requests at once and records every call in `calls`.
class ScriptedCentral final : public BleCentral {
public:
    // The bytes are kept as a string so that a test can compare them with plain text.
    struct Written {
        std::string address;
        std::string characteristic;
        std::string bytes;
        bool withResponse;
    };

    std::string initialise() override { return initialiseError; }
    BleRadioState radioState() const override { return radio; }
    // Reports success but leaves `radio` alone; the state changes only when the test calls
    // setRadioState.
    void setRadio(bool on, Result done) override {
        calls.push_back(on ? "radio on" : "radio off");
        done("");
    }
    std::unique_ptr<BleSubscription> subscribeRadioState(std::function<void(BleRadioState)> onState) override {
        return track(radioHandler, std::move(onState));
    }

    // An empty error text means success, here and in the other callbacks that take one.
    void startScan(Result done) override {
        calls.push_back("start scan");
        done(scanError);
    }
    void stopScan(Result done) override {
        calls.push_back("stop scan");
        done(scanError);
    }
    // Only the advertisement handler is tied to the returned subscription. The error and done
    // handlers stay in public fields for the test to call.
    std::unique_ptr<BleSubscription> subscribeAdvertisements(
        std::function<void(const BleAdvertisement&)> onAdvertisement, std::function<void(const std::string&)> onError,
        std::function<void()> onDone) override {
        scanErrorHandler = std::move(onError);
        scanDoneHandler = std::move(onDone);
        return track(advertisementHandler, std::move(onAdvertisement));
    }

    // Accepting the request does not make the link connected: the test has to follow with
    // linkEvent, or leave it out to provoke a timeout.
    std::string connect(const std::string& address) override {
        calls.push_back("connect " + address);
        return connectError;
    }
    // Forgets the address without raising a connection event, so code under test hears of the loss
    // only if the test sends one.
    void disconnect(const std::string& address) override {
        calls.push_back("disconnect " + address);
        connected.erase(address);
    }
    bool isConnected(const std::string& address) const override { return connected.count(address) > 0; }
    std::unique_ptr<BleSubscription> subscribeConnectionEvents(
        const std::string& address, std::function<void(bool)> onEvent,
        std::function<void(const std::string&)> onError) override {
        connectionErrorHandlers[address] = std::move(onError);
        return track(connectionHandlers[address], std::move(onEvent));
    }

    void requestMtu(const std::string&, std::function<void(std::optional<int>, const std::string&)> done) override {
        // Tests whether a value is present, not whether it is nonzero: an MTU of 0 is delivered
        // without an error text, and only an empty optional gives "no MTU".
        done(mtu, mtu ? "" : "no MTU");
    }
    std::unique_ptr<BleSubscription> subscribeMtu(const std::string& address, std::function<void(int)> onMtu) override {
        return track(mtuHandlers[address], std::move(onMtu));
    }
    void discoverCharacteristics(
        const std::string&, std::function<void(const std::vector<std::string>&, const std::string&)> done) override {
        done(characteristics, discoverError);
    }
    void subscribeCharacteristic(const std::string& address, const std::string& characteristic, Result done) override {
        calls.push_back("subscribe " + address + " " + characteristic);
        done(subscribeError);
    }
    // Listeners add up here instead of replacing one another. Cancelling empties the function but
    // leaves its entry in the list, so later entries keep their place.
    std::unique_ptr<BleSubscription> subscribeNotifications(
        std::function<void(const BleNotification&)> onValue) override {
        notificationHandlers.push_back(
            std::make_shared<std::function<void(const BleNotification&)>>(std::move(onValue)));
        return std::make_unique<Cancel>([handler = notificationHandlers.back()] { *handler = nullptr; });
    }
    void write(const std::string& address, const std::string& characteristic, const std::vector<std::uint8_t>& bytes,
               bool withResponse, Result done) override {
        // The write is recorded even when `writeError` makes it fail.
        written.push_back(Written{address, characteristic, std::string(bytes.begin(), bytes.end()), withResponse});
        done(writeError);
    }

    // Script side.
    void setRadioState(BleRadioState state) {
        // The state is stored before the handler runs, so a handler that asks radioState sees the
        // new value.
        radio = state;
        if (radioHandler && *radioHandler) (*radioHandler)(state);
    }
    void advertise(const BleAdvertisement& advertisement) {
        if (advertisementHandler && *advertisementHandler) (*advertisementHandler)(advertisement);
    }
    // Updates `connected` first, so isConnected already agrees with the event when the handler
    // runs.
    void linkEvent(const std::string& address, bool isConnected) {
        if (isConnected)
            connected.insert(address);
        else
            connected.erase(address);
        // Looking up an unknown address creates an empty slot, hence the test of the pointer
        // before the function in it.
        auto& handler = connectionHandlers[address];
        if (handler && *handler) (*handler)(isConnected);
    }
    void notify(const BleNotification& event) {
        // Works on a copy because a handler may subscribe again and make the vector reallocate
        // during the loop. The copied pointers share their functions, so a listener cancelled
        // meanwhile is still skipped.
        const auto handlers = notificationHandlers;
        for (const auto& handler : handlers) {
            if (*handler) (*handler)(event);
        }
    }
    bool listensForConnectionEvents(const std::string& address) {
        auto& handler = connectionHandlers[address];
        return handler && *handler;
    }
    std::size_t notificationListeners() const {
        std::size_t count = 0;
        for (const auto& handler : notificationHandlers) count += *handler ? 1 : 0;
        return count;
    }

    BleRadioState radio = BleRadioState::off;
    std::string initialiseError;
    std::string scanError;
    std::string connectError;
    std::optional<int> mtu = 247;
    std::vector<std::string> characteristics;
    std::string discoverError;
    std::string subscribeError;
    std::string writeError;
    std::set<std::string> connected;
    std::vector<std::string> calls;
    std::vector<Written> written;
    std::function<void(const std::string&)> scanErrorHandler;
    std::function<void()> scanDoneHandler;
    std::map<std::string, std::function<void(const std::string&)>> connectionErrorHandlers;

private:
    // Runs its action on destruction, which makes dropping the returned pointer the way to
    // unsubscribe.
    class Cancel final : public BleSubscription {
    public:
        explicit Cancel(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
        ~Cancel() override { cancel_(); }

    private:
        std::function<void()> cancel_;
    };

    // Puts the handler in the slot and replaces an earlier one. The weak pointer keeps an old
    // subscription from silencing its successor: after A and then B subscribe to the same slot,
    // destroying A finds its function gone and leaves B alone. It also lets a subscription outlive
    // the central.
    template <typename F>
    std::unique_ptr<BleSubscription> track(std::shared_ptr<F>& slot, F handler) {
        slot = std::make_shared<F>(std::move(handler));
        std::weak_ptr<F> weak = slot;
        return std::make_unique<Cancel>([weak] {
            if (auto held = weak.lock()) *held = nullptr;
        });
    }

    std::shared_ptr<std::function<void(BleRadioState)>> radioHandler;
    std::shared_ptr<std::function<void(const BleAdvertisement&)>> advertisementHandler;
    std::map<std::string, std::shared_ptr<std::function<void(bool)>>> connectionHandlers;
    std::map<std::string, std::shared_ptr<std::function<void(int)>>> mtuHandlers;
    std::vector<std::shared_ptr<std::function<void(const BleNotification&)>>> notificationHandlers;
};

}  // namespace ferlo::testing
