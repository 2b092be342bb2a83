#pragma once

#include "session/communication_interface.h"
#include "session/connection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {

// The device behind an in-memory link: takes one complete request (everything
// before its 0, token row included) and gives the answer without its final 0.
// The device simulator plugs in here.
class DeviceEndpoint {
public:
    virtual ~DeviceEndpoint() = default;
    virtual std::string handle(const std::string& requestText) = 0;
};

class FunctionDeviceEndpoint final : public DeviceEndpoint {
public:
    using Handler = std::function<std::string(const std::string& requestText)>;
    explicit FunctionDeviceEndpoint(Handler handler) : handler_(std::move(handler)) {}
    std::string handle(const std::string& requestText) override { return handler_ ? handler_(requestText) : ""; }

private:
    Handler handler_;
};

// How the device end misbehaves, if at all. All delays are clock time.
struct DeviceEndBehaviour {
    Millis answerDelay = 0;           // from the request's 0 to the first answer bytes
    std::size_t answerPieceSize = 0;  // answer bytes per delivery; 0 delivers it whole
    Millis pieceInterval = 0;         // between two deliveries of one answer
    bool answers = true;              // false: takes requests and never answers
    bool acceptsWrites = true;        // false: every chunk write fails
    std::string trailingBytes;        // sent right after the answer's 0, in the same delivery
};

class InMemoryLink;

// The device's side of an in-memory link: assembles the requests from the
// chunks the link writes, has the endpoint answer them and sends the answers
// back as bytes ended by a 0, pieced and delayed as `behaviour` says.
class InMemoryDeviceEnd {
public:
    InMemoryDeviceEnd(Clock& clock, std::shared_ptr<DeviceEndpoint> endpoint);
    ~InMemoryDeviceEnd();
    InMemoryDeviceEnd(const InMemoryDeviceEnd&) = delete;
    InMemoryDeviceEnd& operator=(const InMemoryDeviceEnd&) = delete;

    DeviceEndBehaviour behaviour;

    void setEndpoint(std::shared_ptr<DeviceEndpoint> endpoint) { endpoint_ = std::move(endpoint); }

    // Bytes the device sends on its own, delivered at once (nothing happens
    // while the link is not connected).
    void sendRaw(std::string_view bytes);

    // The device hangs up: the link notices and closes, as a socket whose
    // peer went away does. Nothing happens while no link is open.
    void dropLink();

    // Every chunk exactly as the link wrote it.
    const std::vector<std::string>& receivedChunks() const { return receivedChunks_; }
    // Every complete request, as text.
    const std::vector<std::string>& requests() const { return requests_; }
    bool isAttached() const { return link_ != nullptr; }

private:
    friend class InMemoryLink;

    void attach(InMemoryLink* link);
    void detach(InMemoryLink* link);
    void linkOpened();
    void linkClosed() { ++session_; }
    void receive(std::string_view chunk);
    void answer(const std::string& request);
    void deliver(std::string_view bytes);

    Clock& clock_;
    std::shared_ptr<DeviceEndpoint> endpoint_;
    InMemoryLink* link_ = nullptr;
    std::string partialRequest_;
    std::vector<std::string> receivedChunks_;
    std::vector<std::string> requests_;
    // Answers still on their way when the link closes are lost with it.
    std::uint64_t session_ = 0;
    std::shared_ptr<int> alive_;
};

// A connection whose link is a direct line to an InMemoryDeviceEnd: the real
// framing, chunking and time-outs run, with no socket in between.
class InMemoryLink final : public Connection {
public:
    InMemoryLink(ConnectionContext context, InMemoryDeviceEnd& device, std::string connectionId,
                 GetNodesSystem getNodesSystem, GetPhysicalID getPhysicalID,
                 CommunicationInterface* communicationInterface, Notification onChange = {},
                 Notification onDisconnect = {}, Notification onConnect = {});
    ~InMemoryLink() override;

    void connect(Notification done) override;
    void closeConnection(Notification done) override;
    int getAtomicPacketSize() const override { return packetSize_; }

    void setAtomicPacketSize(int size) { packetSize_ = size; }
    // How long one chunk write takes.
    Millis writeDelay = 0;

protected:
    void atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) override;

private:
    friend class InMemoryDeviceEnd;

    InMemoryDeviceEnd* device_;
    int packetSize_ = kDefaultAtomicPacketSize;
};

// A way of reaching devices with no platform behind it: tests say which
// devices it can reach, and it discovers them, reports them to the scan list
// and makes InMemoryLink connections to them like a real link would.
//
// Default-built it is a bare interface for a lone connection (name
// "InMemoryCommunicationInterface", priority 0, no clock). Tests that play
// several links give each its own name and priority; the name is also the
// class name in device logs.
class InMemoryCommunicationInterface final : public CommunicationInterface {
public:
    InMemoryCommunicationInterface() = default;
    InMemoryCommunicationInterface(Clock& clock, std::string name, int priority);

    bool supported = true;
    int priority = 0;
    // How long initScanEngine() takes to report itself started (needs the clock).
    Millis scanStartDelay = 0;

    bool isSupported() const override { return supported; }
    std::string getDescription() const override { return name_; }
    std::string className() const override { return name_; }
    int getPriority() const override { return priority; }

    // Reports every reachable device, and from now on each one added or
    // removed.
    void initScanEngine(ScanDevicesList& scanDevices, Done done) override;
    // An InMemoryLink to the device reachable at `connectionId`; none when no
    // device is reachable there.
    std::unique_ptr<Connection> createConnection(const ConnectionContext& context, const std::string& connectionId,
                                                 Connection::GetNodesSystem getNodesSystem,
                                                 Connection::GetPhysicalID getPhysicalID, const std::string& name,
                                                 Connection::Notification onChange,
                                                 Connection::Notification onDisconnect,
                                                 Connection::Notification onConnect) override;

    // Puts a device in reach at `remoteId`. The device end must stay until it
    // is taken out of reach again (or the interface goes).
    void addReachableDevice(const std::string& physicalID, const std::string& name, const std::string& remoteId,
                            InMemoryDeviceEnd& device);
    void removeReachableDevice(const std::string& remoteId);

    bool isScanning() const { return scanDevices_ != nullptr; }
    // When initScanEngine() was called, none before.
    std::optional<Millis> scanRequestedAt;
    // Names given to the links made so far, in order.
    std::vector<std::string> connectionNames;

private:
    struct Reachable {
        std::string physicalID;
        std::string name;
        std::string remoteId;
        InMemoryDeviceEnd* device;
    };

    void report(const Reachable& reachable);

    Clock* clock_ = nullptr;
    std::string name_ = "InMemoryCommunicationInterface";
    std::vector<Reachable> reachable_;
    ScanDevicesList* scanDevices_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
