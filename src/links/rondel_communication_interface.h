#pragma once

#include "links/ble_central.h"
#include "session/communication_interface.h"

#include <optional>

namespace ferlo {

// A BLE back-end kept as a skeleton: its scan engine does nothing, so it never
// lists a device. It counts as unsupported until something sets `supported`,
// which nothing on the desktop does: start-up logs it and never starts it.
class RondelCommunicationInterface final : public CommunicationInterface {
public:
    explicit RondelCommunicationInterface(BleCentral& central) : central_(central) {}

    bool isSupported() const override { return supported.value_or(false); }
    std::string getDescription() const override { return "BLE interface based on rondel"; }
    std::string className() const override { return kRondelInterfaceName; }
    // It lists nothing, so its priority never takes part in a choice.
    int getPriority() const override { return 0; }
    LinkIcon getIconData() const override { return LinkIcon::bluetooth; }
    std::unique_ptr<Connection> createConnection(const ConnectionContext& context, const std::string& connectionId,
                                                 Connection::GetNodesSystem getNodesSystem,
                                                 Connection::GetPhysicalID getPhysicalID, const std::string& name,
                                                 Connection::Notification onChange,
                                                 Connection::Notification onDisconnect,
                                                 Connection::Notification onConnect) override;

    std::optional<bool> supported;

private:
    BleCentral& central_;
};

}  // namespace ferlo
