#pragma once

#include "session/communication_interface.h"

#include <memory>
#include <string>
#include <vector>

namespace ferlo {

// Stands in for a link that has not landed yet: TCP/IP, serial and the three
// BLE back-ends. It carries the link's class name, description and priority,
// reports itself unsupported (so start-up logs it and never starts it) and
// makes no connections. Each one goes as soon as its real link arrives.
class UnsupportedCommunicationInterface final : public CommunicationInterface {
public:
    UnsupportedCommunicationInterface(std::string className, std::string description, int priority, LinkIcon icon);

    static std::unique_ptr<UnsupportedCommunicationInterface> tcpIp();
    static std::unique_ptr<UnsupportedCommunicationInterface> rondel();
    static std::unique_ptr<UnsupportedCommunicationInterface> bluvex();
    static std::unique_ptr<UnsupportedCommunicationInterface> serial();
    static std::unique_ptr<UnsupportedCommunicationInterface> tessel();

    bool isSupported() const override { return false; }
    std::string getDescription() const override { return description_; }
    std::string className() const override { return className_; }
    int getPriority() const override { return priority_; }
    LinkIcon getIconData() const override { return icon_; }
    std::unique_ptr<Connection> createConnection(const ConnectionContext& context, const std::string& connectionId,
                                                 Connection::GetNodesSystem getNodesSystem,
                                                 Connection::GetPhysicalID getPhysicalID, const std::string& name,
                                                 Connection::Notification onChange,
                                                 Connection::Notification onDisconnect,
                                                 Connection::Notification onConnect) override;

private:
    std::string className_;
    std::string description_;
    int priority_;
    LinkIcon icon_;
};

// The five links in start-up order, each still a stand-in.
std::vector<std::unique_ptr<CommunicationInterface>> standInCommunicationInterfaces();

}  // namespace ferlo
