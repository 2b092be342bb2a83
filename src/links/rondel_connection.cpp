/*
 * Takes one connection attempt through a start delay and then a time-out, both kept in the same
 * timer slot. connect() stores the caller's notification and waits, and start() announces the
 * connecting state, subscribes to the connection events of the address and arms the time-out. A
 * stream error and the time-out both end in closeConnection(), which drops the timer and the
 * subscription before it reports and then answers the caller of connect(). Delayed callbacks test
 * a lifetime token before they touch a member, because the connection may be gone by then.
 */
#include "links/rondel_connection.h"

#include "base/debug_log.h"
#include "links/ble_rules.h"
#include "session/communication_interface.h"

namespace ferlo {

RondelConnection::RondelConnection(ConnectionContext context, std::string connectionIdText,
                                   GetNodesSystem getNodesSystem, GetPhysicalID getPhysicalID,
                                   CommunicationInterface* communicationInterface, BleCentral& central,
                                   Notification onChange, Notification onDisconnect, Notification onConnect)
    : Connection(context, std::move(connectionIdText), std::move(getNodesSystem), std::move(getPhysicalID),
                 communicationInterface, std::move(onChange), std::move(onDisconnect), std::move(onConnect)),
      central_(central) {}

RondelConnection::~RondelConnection() = default;

void RondelConnection::connect(Notification done) {
    if (!interfaceSupported()) {
        if (done) done();
        return;
    }
    connectDone_ = std::move(done);
    auto alive = lifetimeToken();
    timer_ = clock().startSingleShot(kStartDelay, [this, alive] {
        if (!alive.expired()) start();
    });
}

void RondelConnection::start() {
    connectionState = ConnectionCondition::connecting;
    if (!callGuarded(onChange)) return;
    connectionSubscription.reset();
    auto alive = lifetimeToken();
    // Connected and disconnected events are ignored; only an error of the stream ends the attempt
    // early.
    connectionSubscription = central_.subscribeConnectionEvents(
        connectionId, [](bool) {},
        [this, alive](const std::string& error) {
            if (alive.expired()) return;
            logLine("RondelConnection - connectionSubscription - ID: " + connectionId + ", ERROR: " + error);
            if (!callGuarded(onChange)) return;
            closeConnection({});
        });
    // Without a stream error or an outside close, the caller of connect() is answered about 300 +
    // 15000 = 15300 ms after its call.
    timer_ = clock().startSingleShot(kConnectTimeout, [this, alive] {
        if (alive.expired()) return;
        logLine("RondelConnection: timeout in connection.");
        closeConnection({});
    });
}

void RondelConnection::closeConnection(Notification done) {
    if (!interfaceSupported()) {
        if (done) done();
        return;
    }
    timer_.reset();
    connectionSubscription.reset();
    mtu = 0;
    if (!reportClosed()) return;
    auto alive = lifetimeToken();
    // Taken out of the member before it runs, so a second close finds nothing to call and the
    // caller hears once.
    auto pending = std::move(connectDone_);
    connectDone_ = nullptr;
    if (pending) pending();
    // The notification just run may have destroyed this object, in which case `done` is dropped.
    if (!alive.expired() && done) done();
}

int RondelConnection::getAtomicPacketSize() const {
    const int size = ble::packetSizeForMtu(mtu, kMtuOverhead, 0);
    if (size == 0) logLine("RDLConnection: ERROR - atomicPacketSize is zero.");
    return size;
}

void RondelConnection::atomicWriteAndWaitForResponse(std::string, WriteDone done) { done(false); }

}  // namespace ferlo
