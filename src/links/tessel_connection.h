#pragma once

#include "links/ble_central.h"
#include "session/connection.h"

#include <memory>
#include <optional>
#include <string>

namespace ferlo {

// A device over the desktop BLE link. The connection ID is the library's
// address of the peripheral. One object serves one attempt: once closed it
// stays closed, and the device makes a new one for the next attempt.
class TesselConnection final : public Connection {
public:
    static constexpr Millis kConnectTimeout = 8000;
    // The library reports the MTU reliably only once the link has settled.
    static constexpr Millis kMtuDelay = 333;
    static constexpr int kPacketLimit = 20;
    static constexpr int kMtuOverhead = 3;

    TesselConnection(ConnectionContext context, std::string connectionId, GetNodesSystem getNodesSystem,
                     GetPhysicalID getPhysicalID, CommunicationInterface* communicationInterface, BleCentral& central,
                     Notification onChange = {}, Notification onDisconnect = {}, Notification onConnect = {});
    ~TesselConnection() override;

    void connect(Notification done) override;
    void closeConnection(Notification done) override;
    int getAtomicPacketSize() const override;

    std::unique_ptr<BleSubscription> connectionSubscription;
    std::unique_ptr<BleSubscription> valueSubscription;
    std::optional<std::string> notifyCharacteristic;
    std::optional<std::string> writeCharacteristic;
    int mtu = 0;
    bool connectedEvent = false;
    bool closed = false;

protected:
    void atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) override;

private:
    void onConnectionEvent(bool connected);
    void afterConnected();
    void onCharacteristics(const std::vector<std::string>& uuids);
    void onNotification(const BleNotification& event);
    void finishConnect();

    BleCentral& central_;
    std::unique_ptr<Timer> timeout_;
    // The caller of connect() hears once, when the attempt succeeds or ends.
    Notification connectDone_;
};

}  // namespace ferlo
