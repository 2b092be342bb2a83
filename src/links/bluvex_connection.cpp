/*
 * Takes one BLE link from connect to close as a chain of delayed and asynchronous steps: settle,
 * connect, wait for the link event, read the MTU, discover the characteristics, enable
 * notifications, report connected. The steps carry the number of the attempt they belong to, and
 * closeConnection raises that number, so late answers of an ended attempt are dropped. Errors
 * along the chain go through fail into closeConnection, which also completes the callback of a
 * connect still waiting.
 */
#include "links/bluvex_connection.h"

#include "base/debug_log.h"
#include "links/ble_rules.h"
#include "session/communication_interface.h"

namespace ferlo {

BluvexConnection::BluvexConnection(ConnectionContext context, std::string connectionIdText,
                                   GetNodesSystem getNodesSystem, GetPhysicalID getPhysicalID,
                                   CommunicationInterface* communicationInterface, BleCentral& central,
                                   std::string deviceAddress, Notification onChange, Notification onDisconnect,
                                   Notification onConnect)
    : Connection(context, std::move(connectionIdText), std::move(getNodesSystem), std::move(getPhysicalID),
                 communicationInterface, std::move(onChange), std::move(onDisconnect), std::move(onConnect)),
      central_(central) {
    // An empty address leaves `device` unset, which connect reports as a failure.
    if (!deviceAddress.empty()) device = std::move(deviceAddress);
    // Needs `this->`: the constructor parameter of the same name has already been moved into the
    // base class.
    if (this->getPhysicalID) physicalID_ = this->getPhysicalID();
}

BluvexConnection::~BluvexConnection() = default;

// timer_ holds one step at a time, so scheduling a step takes the place of the one before. That is
// how the settle delay after a link event replaces the connect timeout. The attempt number is
// taken when the step is scheduled, not when it runs.
void BluvexConnection::later(Millis delay, std::function<void()> step) {
    auto alive = lifetimeToken();
    const auto attempt = attempt_;
    timer_ = clock().startSingleShot(delay, [this, alive, attempt, step = std::move(step)] {
        if (!alive.expired() && current(attempt)) step();
    });
}

// Passes no callback of its own; a waiting connect is completed by closeConnection through
// connectDone_.
void BluvexConnection::fail(const std::string& line) {
    logLine(line);
    closeConnection({});
}

// `done` means that the attempt has ended, not that it succeeded: it is also called after a
// failure and when the interface is unsupported. The caller has to look at connectionState.
void BluvexConnection::connect(Notification done) {
    if (!interfaceSupported()) {
        if (done) done();
        return;
    }
    connectDone_ = std::move(done);
    ++attempt_;
    if (!device) {
        fail("BluvexConnection: BUG - cannot retrieve device from MAC.");
        return;
    }
    connectionState = ConnectionCondition::connecting;
    if (!callGuarded(onChange)) return;
    // A link left over from an earlier attempt would make the connect a no-op.
    if (central_.isConnected(*device)) central_.disconnect(*device);
    subscribeAndConnect();
}

void BluvexConnection::subscribeAndConnect() {
    auto alive = lifetimeToken();
    const auto attempt = attempt_;
    // Subscribed before the connect is issued, so that the link event which completes it has a
    // receiver.
    connectionSubscription = central_.subscribeConnectionEvents(
        *device,
        [this, alive, attempt](bool connected) {
            if (!alive.expired() && current(attempt)) onLinkEvent(connected);
        },
        [this, alive, attempt](const std::string& error) {
            if (!alive.expired() && current(attempt)) fail("BluvexConnection - connectionSubscription ERROR: " + error);
        });
    later(kSettleBeforeConnect, [this, alive, attempt] {
        central_.requestMtu(*device, [this, alive, attempt](std::optional<int> reported, const std::string&) {
            if (!alive.expired() && current(attempt) && reported) mtu = *reported;
        });
        mtuSubscription = central_.subscribeMtu(*device, [this, alive, attempt](int value) {
            if (alive.expired() || !current(attempt)) return;
            mtu = value;
            logLine("BluvexConnection: device: " + physicalID_ + " - MTU re-negotiated: " + std::to_string(value));
        });
        // An error text here means that the connect could not be started. An empty one only means
        // that it is under way; the outcome comes through onLinkEvent or the timeout below.
        const auto error = central_.connect(*device);
        if (!error.empty()) {
            fail("BluvexConnection: can't connect: " + error);
            return;
        }
        // The library's connect completes with the link's next state.
        awaitingLink_ = true;
        later(kConnectTimeout, [this] {
            awaitingLink_ = false;
            fail("BluvexConnection: timeout in connection.");
        });
    });
}

// Takes only the first event after a connect was issued; clearing awaitingLink_ makes further ones
// pass without effect. The event's own value is not used: the central is asked whether the link is
// really up.
void BluvexConnection::onLinkEvent(bool) {
    if (!awaitingLink_) return;
    awaitingLink_ = false;
    if (!central_.isConnected(*device)) {
        fail("BluvexConnection: timeout in connection.");
        return;
    }
    later(kSettleAfterConnect, [this] { afterConnect(); });
}

// Asks for the MTU again now that the link is up, and goes on only with a positive value, since
// getAtomicPacketSize derives the packet size from it.
void BluvexConnection::afterConnect() {
    auto alive = lifetimeToken();
    const auto attempt = attempt_;
    central_.requestMtu(*device, [this, alive, attempt](std::optional<int> reported, const std::string&) {
        if (alive.expired() || !current(attempt)) return;
        if (!reported || *reported <= 0) {
            fail("BluvexConnection: Invalid MTU after connection.");
            return;
        }
        mtu = *reported;
        logLine("BluvexConnection: device connected: " + physicalID_ + " - initial MTU: " + std::to_string(mtu));
        discover();
    });
}

void BluvexConnection::discover() {
    auto alive = lifetimeToken();
    const auto attempt = attempt_;
    central_.discoverCharacteristics(
        *device, [this, alive, attempt](const std::vector<std::string>& uuids, const std::string& error) {
            if (alive.expired() || !current(attempt)) return;
            if (!error.empty()) {
                fail("BluvexConnection: error in discover services: " + error);
                return;
            }
            for (const auto& uuid : uuids) {
                const auto normalised = ble::normaliseUuid(uuid);
                // Normalised only for the comparison; the library's own spelling is stored,
                // because it is handed back to the library in later calls.
                if (normalised == ble::kNotifyCharacteristicUuid) notifyCharacteristic = uuid;
                if (normalised == ble::kWriteCharacteristicUuid) writeCharacteristic = uuid;
            }
            if (!notifyCharacteristic || !writeCharacteristic) {
                fail("BluvexConnection: device: " + physicalID_ + " - can not find characteristics. ");
                return;
            }
            later(kSettleBeforeNotify, [this] { enableNotifications(); });
        });
}

// Registers the receiver first and switches the notifications on afterwards, so that the first
// packet is not lost.
void BluvexConnection::enableNotifications() {
    auto alive = lifetimeToken();
    const auto attempt = attempt_;
    const auto key = ble::addressKey(*device);
    // The subscription goes with the connection's close, which runs whenever
    // the device disconnects.
    receivedDataSubscription = central_.subscribeNotifications([this, alive, key](const BleNotification& event) {
        // The subscription is not bound to one peripheral, so events are matched by address. Keys
        // make spelling irrelevant: "a3:c7:1b:f4:a2:e1" and "A3C71BF4A2E1" both become
        // "A3C71BF4A2E1".
        if (alive.expired() || !event.address || ble::addressKey(*event.address) != key || !event.value) return;
        std::string bytes;
        for (const int value : *event.value) {
            // A value outside 0 to 255 closes the link, and nothing of that packet is passed on,
            // as the bytes are delivered only once the loop is through.
            if (value < 0 || value > 255) {
                fail("BluvexConnection - receivedDataSubscription - ERROR: not a byte value: " + std::to_string(value));
                return;
            }
            bytes.push_back(static_cast<char>(value));
        }
        onNewReceivedData(bytes);
    });
    central_.subscribeCharacteristic(*device, *notifyCharacteristic, [this, alive, attempt](const std::string& error) {
        if (alive.expired() || !current(attempt)) return;
        if (!error.empty()) {
            fail("BluvexConnection - exception: " + error);
            return;
        }
        // Set before the callbacks so that they see a connected link. Either callback may end the
        // sequence, in which case `done` is not called from here.
        connectionState = ConnectionCondition::connected;
        if (!callGuarded(onChange) || !callGuarded(onConnect)) return;
        // Moved out before the call, so that a close from inside `done` finds nothing left to
        // complete a second time.
        auto done = std::move(connectDone_);
        connectDone_ = nullptr;
        if (done) done();
    });
}

// Reports false at once when there is no link to write to. Otherwise the result, good or bad,
// comes 20 ms after the library's answer, which spaces out packets sent one after another. It is
// tied to the connection's lifetime but not to the attempt, so a write that ends after a close
// still reports.
void BluvexConnection::atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) {
    if (!interfaceSupported() || !connectionSubscription || !writeCharacteristic || !device) {
        done(false);
        return;
    }
    auto alive = lifetimeToken();
    const std::vector<std::uint8_t> packet(bytes.begin(), bytes.end());
    central_.write(*device, *writeCharacteristic, packet, true,
                   [this, alive, done = std::move(done)](const std::string& error) {
                       if (alive.expired()) return;
                       if (!error.empty()) {
                           logLine("BluvexConnection - AtomicWriteAndWaitForResponse - ERROR: " + error);
                       }
                       const bool ok = error.empty();
                       clock().callLater(kWritePause, [alive, done, ok] {
                           if (!alive.expired()) done(ok);
                       });
                   });
}

// For example, an MTU of 247 gives packets of 239 bytes, the limit of 0 meaning no upper bound.
// Before the MTU is known and after a close, mtu is 0 and so is the result.
int BluvexConnection::getAtomicPacketSize() const {
    const int size = ble::packetSizeForMtu(mtu, kMtuOverhead, 0);
    if (size == 0) logLine("BVXConnection: ERROR - atomicPacketSize is zero.");
    return size;
}

void BluvexConnection::closeConnection(Notification done) {
    if (!interfaceSupported()) {
        if (done) done();
        return;
    }
    // Whatever step of the attempt is still pending ends here.
    ++attempt_;
    awaitingLink_ = false;
    timer_.reset();
    // The attempt number has already moved on, so a link event caused by this disconnect is
    // ignored.
    if (device && central_.isConnected(*device)) central_.disconnect(*device);
    mtuSubscription.reset();
    connectionSubscription.reset();
    receivedDataSubscription.reset();
    mtu = 0;
    if (!reportClosed()) return;
    auto alive = lifetimeToken();
    // The waiting connect is completed before the close itself. Its callback may destroy this
    // connection, hence the token check before `done`.
    auto pending = std::move(connectDone_);
    connectDone_ = nullptr;
    if (pending) pending();
    if (!alive.expired() && done) done();
}

}  // namespace ferlo
