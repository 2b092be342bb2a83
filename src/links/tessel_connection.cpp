/*
 * Brings a BLE link up step by step and then carries packets over two characteristics. After
 * connect(), the connected event leads through a settling delay, the MTU request, the discovery of
 * characteristics and the subscription to notifications, and only then are onConnect and the
 * caller of connect() told. A failure reported in one of those later steps goes to
 * closeConnection(), which sets `closed` for good and undoes the set-up. Since answers can come
 * late, the callbacks check the lifetime token first and the set-up steps check `closed` as well.
 */
#include "links/tessel_connection.h"

#include "base/debug_log.h"
#include "links/ble_rules.h"
#include "session/communication_interface.h"

#include <algorithm>

namespace ferlo {

TesselConnection::TesselConnection(ConnectionContext context, std::string connectionIdText,
                                   GetNodesSystem getNodesSystem, GetPhysicalID getPhysicalID,
                                   CommunicationInterface* communicationInterface, BleCentral& central,
                                   Notification onChange, Notification onDisconnect, Notification onConnect)
    : Connection(context, std::move(connectionIdText), std::move(getNodesSystem), std::move(getPhysicalID),
                 communicationInterface, std::move(onChange), std::move(onDisconnect), std::move(onConnect)),
      central_(central) {}

TesselConnection::~TesselConnection() = default;

void TesselConnection::connect(Notification done) {
    if (!interfaceSupported() || closed) {
        if (done) done();
        return;
    }
    connectDone_ = std::move(done);
    connectionState = ConnectionCondition::connecting;
    if (!callGuarded(onChange)) return;
    connectedEvent = false;

    auto alive = lifetimeToken();
    timeout_ = clock().startSingleShot(kConnectTimeout, [this, alive] {
        // The time-out covers the wait for the connected event alone; once that has come, the
        // timer may still fire but does nothing.
        if (alive.expired() || connectedEvent || closed) return;
        logLine("TesselConnection: timeout in connection.");
        closeConnection({});
    });
    // Listening before asking: a library that connects at once cannot have
    // its "connected" event go by unheard.
    connectionSubscription = central_.subscribeConnectionEvents(
        connectionId,
        [this, alive](bool connected) {
            if (!alive.expired()) onConnectionEvent(connected);
        },
        // A failing event stream leaves the attempt to its time-out.
        [](const std::string&) {});
    const auto error = central_.connect(connectionId);
    // An error here does not close the connection: the attempt goes on until a disconnected event
    // or the time-out ends it.
    if (!error.empty()) logLine("TesselConnection: error in connect.");
}

void TesselConnection::onConnectionEvent(bool connected) {
    if (closed) return;
    // Serves both a failed attempt and a link lost later: listeners see the idle state first, then
    // the close.
    if (!connected) {
        connectionState = ConnectionCondition::idle;
        if (!callGuarded(onChange)) return;
        closeConnection({});
        return;
    }
    // The state changes now, but onChange is not called until notifications are subscribed, when
    // packets can flow.
    connectionState = ConnectionCondition::connected;
    connectedEvent = true;
    logLine("TesselConnection - connectionSubscription from " + connectionId + ": CONNECTED");
    auto alive = lifetimeToken();
    // No handle is kept for this call, so closing can't cancel it; the check of `closed` makes it
    // do nothing instead.
    clock().callLater(kMtuDelay, [this, alive] {
        if (!alive.expired() && !closed) afterConnected();
    });
}

void TesselConnection::afterConnected() {
    auto alive = lifetimeToken();
    central_.requestMtu(connectionId, [this, alive](std::optional<int> reported, const std::string&) {
        if (alive.expired() || closed) return;
        if (!reported) {
            logLine("TesselConnection - ERROR: cant retrieve MTU size or discover characteristics");
            closeConnection({});
            return;
        }
        mtu = *reported;
        logLine("TesselConnection - mtuSize for " + connectionId + ": " + std::to_string(mtu));
        central_.discoverCharacteristics(
            connectionId, [this, alive](const std::vector<std::string>& uuids, const std::string& error) {
                if (alive.expired() || closed) return;
                if (!error.empty()) {
                    logLine("TesselConnection - ERROR: cant retrieve MTU size or discover characteristics");
                    closeConnection({});
                    return;
                }
                onCharacteristics(uuids);
            });
    });
}

void TesselConnection::onCharacteristics(const std::vector<std::string>& uuids) {
    for (const auto& uuid : uuids) {
        const auto normalised = ble::normaliseUuid(uuid);
        // Compared in normalised form but stored as the library spelled it, since the stored text
        // is handed back to the library. If a UUID occurs twice, the last one wins.
        if (normalised == ble::kNotifyCharacteristicUuid) notifyCharacteristic = uuid;
        if (normalised == ble::kWriteCharacteristicUuid) writeCharacteristic = uuid;
    }
    if (!notifyCharacteristic || !writeCharacteristic) {
        logLine("TesselConnection - ERROR: can not find tx or rx characteristic");
        closeConnection({});
        return;
    }
    auto alive = lifetimeToken();
    central_.subscribeCharacteristic(connectionId, *notifyCharacteristic, [this, alive](const std::string& error) {
        if (alive.expired() || closed) return;
        if (!error.empty()) {
            logLine("TesselConnection - txSubscription - ERROR in subscribing");
            closeConnection({});
            return;
        }
        // Set before the listeners run: atomicWriteAndWaitForResponse() refuses packets without
        // this subscription, so an onConnect listener can already write.
        valueSubscription = central_.subscribeNotifications([this, alive](const BleNotification& event) {
            if (!alive.expired()) onNotification(event);
        });
        // A false result from either call ends the step at once, without touching the object
        // again.
        if (!callGuarded(onChange) || !callGuarded(onConnect)) return;
        finishConnect();
    });
}

void TesselConnection::onNotification(const BleNotification& event) {
    // One stream carries every connected device's values.
    if (!event.address || ble::addressKey(*event.address) != ble::addressKey(connectionId)) return;
    if (!event.value) {
        logLine("Tessel - readStream error: no value field in event");
        return;
    }
    std::string bytes;
    bytes.reserve(event.value->size());
    // A notification is passed on whole or not at all: with the values 1 and 300, the 300 discards
    // the 1 too. Unchecked, the cast would turn 300 into 44.
    for (const int value : *event.value) {
        if (value < 0 || value > 255) {
            logLine("Tessel - readStream error: not a byte value: " + std::to_string(value));
            return;
        }
        bytes.push_back(static_cast<char>(value));
    }
    onNewReceivedData(bytes);
}

void TesselConnection::atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) {
    if (!interfaceSupported() || !valueSubscription || !writeCharacteristic) {
        done(false);
        return;
    }
    const std::vector<std::uint8_t> packet(bytes.begin(), bytes.end());
    auto alive = lifetimeToken();
    central_.write(connectionId, *writeCharacteristic, packet, false,
                   [alive, done = std::move(done)](const std::string& error) {
                       if (alive.expired()) return;
                       if (!error.empty()) {
                           logLine("TesselConnection - AtomicWriteAndWaitForResponse - ERROR: " + error);
                           done(false);
                           return;
                       }
                       done(true);
                   });
}

int TesselConnection::getAtomicPacketSize() const {
    const int size = ble::packetSizeForMtu(mtu, kMtuOverhead, kPacketLimit);
    if (size == 0) logLine("TesselConnection: atomicPacketSize is zero");
    return size;
}

void TesselConnection::closeConnection(Notification done) {
    if (!interfaceSupported() || closed) {
        if (done) done();
        return;
    }
    // Set before anything else, so that events caused by the disconnect are ignored and a listener
    // calling closeConnection() again returns early.
    closed = true;
    timeout_.reset();
    central_.disconnect(connectionId);
    connectionSubscription.reset();
    valueSubscription.reset();
    mtu = 0;
    notifyCharacteristic.reset();
    writeCharacteristic.reset();
    // When this returns false the function leaves at once, and neither the caller of connect() nor
    // `done` is told.
    if (!reportClosed()) return;
    auto alive = lifetimeToken();
    finishConnect();
    // The caller of connect() may destroy the connection when it is told, so the token is tested
    // once more.
    if (alive.expired()) return;
    if (done) done();
}

void TesselConnection::finishConnect() {
    // Runs from a local copy, so the callback outlives the object if it destroys it, and a later
    // call finds the member empty.
    auto done = std::move(connectDone_);
    connectDone_ = nullptr;
    if (done) done();
}

}  // namespace ferlo
