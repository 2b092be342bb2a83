#pragma once

#include "session/communication_interface.h"
#include "session/connection.h"

#include <cstdint>
#include <functional>
#include <memory>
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

class InMemoryCommunicationInterface final : public CommunicationInterface {
public:
    bool supported = true;

    bool isSupported() const override { return supported; }
    std::string getDescription() const override { return "InMemoryCommunicationInterface"; }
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

}  // namespace ferlo
