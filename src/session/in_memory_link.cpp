/*
 * Plays a device link inside the process: chunks written by the link are joined into requests at
 * the device end, answered by its endpoint and sent back through the clock. The link and the
 * device end hold raw pointers to each other, and whichever goes first clears the other's. A
 * session counter moves on at each attach, opening and closing, so answers scheduled before that
 * are dropped. The interface reports its reachable devices to the scan list and makes the links to
 * them.
 */
#include "session/in_memory_link.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "session/scan_devices_list.h"

#include <algorithm>

namespace ferlo {

InMemoryDeviceEnd::InMemoryDeviceEnd(Clock& clock, std::shared_ptr<DeviceEndpoint> endpoint)
    : clock_(clock), endpoint_(std::move(endpoint)), alive_(std::make_shared<int>(0)) {}

InMemoryDeviceEnd::~InMemoryDeviceEnd() {
    if (link_ != nullptr) link_->device_ = nullptr;
}

void InMemoryDeviceEnd::attach(InMemoryLink* link) {
    // One link at a time: the previous one loses its device, so its later writes fail and a new
    // connect() closes at once.
    if (link_ != nullptr && link_ != link) link_->device_ = nullptr;
    link_ = link;
    ++session_;
}

void InMemoryDeviceEnd::detach(InMemoryLink* link) {
    // A link that has been replaced must not cut off its successor.
    if (link_ != link) return;
    link_ = nullptr;
    ++session_;
}

void InMemoryDeviceEnd::linkOpened() {
    // A new session starts clean: half a request from the last one is gone.
    partialRequest_.clear();
    ++session_;
}

void InMemoryDeviceEnd::sendRaw(std::string_view bytes) { deliver(bytes); }

void InMemoryDeviceEnd::dropLink() {
    if (link_ == nullptr || link_->connectionState == ConnectionCondition::idle) return;
    // The link may be gone once its handlers have run: nothing after this.
    link_->closeConnection({});
}

void InMemoryDeviceEnd::deliver(std::string_view bytes) {
    if (link_ == nullptr || link_->connectionState != ConnectionCondition::connected) return;
    link_->onNewReceivedData(bytes);
}

void InMemoryDeviceEnd::receive(std::string_view chunk) {
    receivedChunks_.emplace_back(chunk);
    for (char byte : chunk) {
        // The partial request is kept between calls, so the chunks "rea" and "d x" plus a 0 make
        // one request "read x", and one chunk may also complete several.
        if (byte != '\0') {
            partialRequest_.push_back(byte);
            continue;
        }
        auto request = latin1ToUtf8(partialRequest_);
        partialRequest_.clear();
        requests_.push_back(request);
        answer(request);
    }
}

void InMemoryDeviceEnd::answer(const std::string& request) {
    if (!behaviour.answers) return;
    // Without an endpoint the answer is empty, but its closing 0 is still sent.
    std::string bytes = utf8ToLatin1(endpoint_ ? endpoint_->handle(request) : std::string());
    bytes.push_back('\0');
    bytes += behaviour.trailingBytes;

    // The closing 0 means there is at least one byte, so the step is never 0 and the loop ends.
    // With 6 bytes, a piece size of 4, a delay of 10 and an interval of 5, 4 bytes arrive at 10
    // and 2 at 15.
    const std::size_t pieceSize = behaviour.answerPieceSize == 0 ? bytes.size() : behaviour.answerPieceSize;
    std::weak_ptr<int> alive = alive_;
    const auto session = session_;
    Millis at = behaviour.answerDelay;
    // Always through the clock, even without a delay: a device never answers
    // from inside the write that carried the request.
    for (std::size_t offset = 0; offset < bytes.size(); offset += pieceSize) {
        clock_.callLater(at, [this, alive, session, piece = bytes.substr(offset, pieceSize)] {
            // The token is tested first, because session_ can be read only while the device end
            // exists.
            if (alive.expired() || session != session_) return;
            deliver(piece);
        });
        at += behaviour.pieceInterval;
    }
}

InMemoryLink::InMemoryLink(ConnectionContext context, InMemoryDeviceEnd& device, std::string connectionId,
                           GetNodesSystem getNodesSystem, GetPhysicalID getPhysicalID,
                           CommunicationInterface* communicationInterface, Notification onChange,
                           Notification onDisconnect, Notification onConnect)
    : Connection(context, std::move(connectionId), std::move(getNodesSystem), std::move(getPhysicalID),
                 communicationInterface, std::move(onChange), std::move(onDisconnect), std::move(onConnect)),
      device_(&device) {
    device.attach(this);
}

InMemoryLink::~InMemoryLink() {
    if (device_ != nullptr) device_->detach(this);
}

void InMemoryLink::connect(Notification done) {
    connectionState = ConnectionCondition::connecting;
    // The connecting state is reported before connect() returns; the outcome comes on a later
    // clock turn. When the guarded call returns false, nothing more of the link is touched and
    // `done` is not called.
    if (!callGuarded(onChange)) return;
    auto alive = lifetimeToken();
    clock().callLater(0, [this, alive, done = std::move(done)] {
        if (alive.expired()) return;
        if (device_ == nullptr) {
            // Nobody at the other end: the attempt fails like a refused socket.
            closeConnection(done);
            return;
        }
        // Comes before the handlers, so the device end has already started its new session when
        // they run.
        device_->linkOpened();
        connectionState = ConnectionCondition::connected;
        if (!callGuarded(onChange) || !callGuarded(onConnect)) return;
        if (done) done();
    });
}

void InMemoryLink::closeConnection(Notification done) {
    // Moving the session on before the close is reported keeps pending answer pieces from reaching
    // the link if a handler reconnects it.
    if (device_ != nullptr) device_->linkClosed();
    // As a real link: the exchange in flight ends with the link.
    if (!reportClosed()) return;
    if (done) done();
}

void InMemoryLink::atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) {
    auto alive = lifetimeToken();
    clock().callLater(writeDelay, [this, alive, bytes = std::move(bytes), done = std::move(done)] {
        if (alive.expired()) return;
        // Judged when the write delay is over, not when the write was asked for: a link that
        // closed in between reports a failed write.
        const bool ok =
            device_ != nullptr && device_->behaviour.acceptsWrites && connectionState == ConnectionCondition::connected;
        // The device may answer the request here, but its bytes go through the clock, so `done`
        // runs before they arrive.
        if (ok) device_->receive(bytes);
        done(ok);
    });
}

InMemoryCommunicationInterface::InMemoryCommunicationInterface(Clock& clock, std::string name, int linkPriority)
    : priority(linkPriority), clock_(&clock), name_(std::move(name)) {}

void InMemoryCommunicationInterface::initScanEngine(ScanDevicesList& scanDevices, Done done) {
    if (clock_ != nullptr) scanRequestedAt = clock_->now();
    // Set before the loop, since report() does nothing without a scan list. Devices are reported
    // at once; the start delay holds back only `done`.
    scanDevices_ = &scanDevices;
    for (const auto& reachable : reachable_) report(reachable);
    if (scanStartDelay <= 0 || clock_ == nullptr) {
        if (done) done();
        return;
    }
    std::weak_ptr<int> alive = alive_;
    clock_->callLater(scanStartDelay, [alive, done = std::move(done)] {
        if (!alive.expired() && done) done();
    });
}

void InMemoryCommunicationInterface::report(const Reachable& reachable) {
    if (scanDevices_ == nullptr) return;
    // A device already listed for this interface is updated rather than added a second time.
    if (scanDevices_->hasDevice(reachable.physicalID, *this)) {
        scanDevices_->updateDevice(reachable.physicalID, *this);
        return;
    }
    scanDevices_->addDevice(GeneralDeviceScanData{reachable.name, reachable.physicalID, {}}, *this, reachable.remoteId);
}

void InMemoryCommunicationInterface::addReachableDevice(const std::string& physicalID, const std::string& name,
                                                        const std::string& remoteId, InMemoryDeviceEnd& device) {
    // A remote id stands for one device: an earlier entry under it leaves the reach and the scan
    // list first.
    removeReachableDevice(remoteId);
    reachable_.push_back(Reachable{physicalID, name, remoteId, &device});
    report(reachable_.back());
}

void InMemoryCommunicationInterface::removeReachableDevice(const std::string& remoteId) {
    const auto it = std::find_if(reachable_.begin(), reachable_.end(),
                                 [&](const Reachable& reachable) { return reachable.remoteId == remoteId; });
    if (it == reachable_.end()) return;
    // Copied because erasing the entry destroys the string the iterator leads to, and the scan
    // list needs it afterwards.
    const std::string physicalID = it->physicalID;
    reachable_.erase(it);
    if (scanDevices_ != nullptr) scanDevices_->removeDevice(physicalID, *this);
}

std::unique_ptr<Connection> InMemoryCommunicationInterface::createConnection(
    const ConnectionContext& context, const std::string& connectionId, Connection::GetNodesSystem getNodesSystem,
    Connection::GetPhysicalID getPhysicalID, const std::string& name, Connection::Notification onChange,
    Connection::Notification onDisconnect, Connection::Notification onConnect) {
    const auto it = std::find_if(reachable_.begin(), reachable_.end(),
                                 [&](const Reachable& reachable) { return reachable.remoteId == connectionId; });
    if (it == reachable_.end()) {
        logLine("InMemoryCommunicationInterface (" + connectionId + "): no device there. ERROR");
        return nullptr;
    }
    connectionNames.push_back(name);
    // Building the link attaches it to the device end at once, before connect(), and displaces any
    // link that was there.
    return std::make_unique<InMemoryLink>(context, *it->device, connectionId, std::move(getNodesSystem),
                                          std::move(getPhysicalID), this, std::move(onChange), std::move(onDisconnect),
                                          std::move(onConnect));
}

}  // namespace ferlo
