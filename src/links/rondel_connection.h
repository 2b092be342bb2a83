#pragma once

#include "links/ble_central.h"
#include "session/connection.h"

#include <memory>
#include <string>

namespace ferlo {

// The connection of the unfinished BLE back-end: it opens the library's
// connection stream, but nothing ever marks the attempt connected, so it
// closes after its time-out, and it writes nothing.
class RondelConnection final : public Connection {
public:
    static constexpr Millis kStartDelay = 300;
    static constexpr Millis kConnectTimeout = 15000;
    static constexpr int kMtuOverhead = 8;

    RondelConnection(ConnectionContext context, std::string connectionId, GetNodesSystem getNodesSystem,
                     GetPhysicalID getPhysicalID, CommunicationInterface* communicationInterface, BleCentral& central,
                     Notification onChange = {}, Notification onDisconnect = {}, Notification onConnect = {});
    ~RondelConnection() override;

    void connect(Notification done) override;
    void closeConnection(Notification done) override;
    int getAtomicPacketSize() const override;

    std::unique_ptr<BleSubscription> connectionSubscription;
    int mtu = 0;

protected:
    void atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) override;

private:
    void start();

    BleCentral& central_;
    std::unique_ptr<Timer> timer_;
    Notification connectDone_;
};

}  // namespace ferlo
