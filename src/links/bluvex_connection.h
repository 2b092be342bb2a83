#pragma once

#include "links/ble_central.h"
#include "session/connection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ferlo {

// A device over the alternative BLE back-end. The connection ID is the
// peripheral's remote identifier; the peripheral itself is looked up from the
// physical identifier when the connection is made.
class BluvexConnection final : public Connection {
public:
    static constexpr Millis kSettleBeforeConnect = 400;
    static constexpr Millis kSettleAfterConnect = 2000;
    static constexpr Millis kSettleBeforeNotify = 1000;
    static constexpr Millis kWritePause = 20;
    // The library's connect gives up on its own; this only guards against a
    // library that never reports back.
    static constexpr Millis kConnectTimeout = 15000;
    static constexpr int kMtuOverhead = 8;

    BluvexConnection(ConnectionContext context, std::string connectionId, GetNodesSystem getNodesSystem,
                     GetPhysicalID getPhysicalID, CommunicationInterface* communicationInterface, BleCentral& central,
                     std::string device, Notification onChange = {}, Notification onDisconnect = {},
                     Notification onConnect = {});
    ~BluvexConnection() override;

    void connect(Notification done) override;
    void closeConnection(Notification done) override;
    int getAtomicPacketSize() const override;

    std::optional<std::string> device;
    std::unique_ptr<BleSubscription> connectionSubscription;
    std::unique_ptr<BleSubscription> receivedDataSubscription;
    std::unique_ptr<BleSubscription> mtuSubscription;
    int mtu = 0;
    std::optional<std::string> notifyCharacteristic;
    std::optional<std::string> writeCharacteristic;

protected:
    void atomicWriteAndWaitForResponse(std::string bytes, WriteDone done) override;

private:
    // Runs `step` after `delay` unless the attempt was closed or replaced.
    void later(Millis delay, std::function<void()> step);
    bool current(std::uint64_t attempt) const { return attempt == attempt_; }
    void fail(const std::string& line);
    void subscribeAndConnect();
    void onLinkEvent(bool connected);
    void afterConnect();
    void discover();
    void enableNotifications();

    BleCentral& central_;
    std::string physicalID_;
    std::uint64_t attempt_ = 0;
    bool awaitingLink_ = false;
    std::unique_ptr<Timer> timer_;
    Notification connectDone_;
};

}  // namespace ferlo
