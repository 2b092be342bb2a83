/*
 * Builds placeholder links that can be listed and described like working ones but cannot connect.
 * Five factory functions each fix a name, description, priority and icon, and the shared
 * constructor stores them for the getters to return unchanged. The list function at the end calls
 * each factory once and hands ownership of the results to the caller.
 */
#include "session/unsupported_communication_interface.h"

namespace ferlo {

namespace {

// Neither inactive BLE back-end ever lists a device on the desktop, so their
// priority never takes part in a choice.
constexpr int kInactiveBlePriority = 0;

}  // namespace

// Both texts are taken by value and moved in, so the object owns its copies and the getters depend
// on nothing outside it.
UnsupportedCommunicationInterface::UnsupportedCommunicationInterface(std::string className, std::string description,
                                                                     int priority, LinkIcon icon)
    : className_(std::move(className)), description_(std::move(description)), priority_(priority), icon_(icon) {}

std::unique_ptr<UnsupportedCommunicationInterface> UnsupportedCommunicationInterface::tcpIp() {
    return std::make_unique<UnsupportedCommunicationInterface>(
        kTcpIpInterfaceName, "TCP/IP interface based on DNS service discovery", 2, LinkIcon::network);
}

std::unique_ptr<UnsupportedCommunicationInterface> UnsupportedCommunicationInterface::rondel() {
    return std::make_unique<UnsupportedCommunicationInterface>(kRondelInterfaceName, "BLE interface based on rondel",
                                                               kInactiveBlePriority, LinkIcon::bluetooth);
}

std::unique_ptr<UnsupportedCommunicationInterface> UnsupportedCommunicationInterface::bluvex() {
    return std::make_unique<UnsupportedCommunicationInterface>(kBluvexInterfaceName, "BLE interface based on bluvex",
                                                               kInactiveBlePriority, LinkIcon::bluetooth);
}

// Its 4 is the largest priority in this set; the others are 2, 1 and twice 0.
std::unique_ptr<UnsupportedCommunicationInterface> UnsupportedCommunicationInterface::serial() {
    return std::make_unique<UnsupportedCommunicationInterface>(
        kSerialInterfaceName, "Serial interface based on USB COM ports", 4, LinkIcon::usb);
}

std::unique_ptr<UnsupportedCommunicationInterface> UnsupportedCommunicationInterface::tessel() {
    return std::make_unique<UnsupportedCommunicationInterface>(kTesselInterfaceName, "BLE interface based on tessel", 1,
                                                               LinkIcon::bluetooth);
}

std::unique_ptr<Connection> UnsupportedCommunicationInterface::createConnection(
    const ConnectionContext&, const std::string&, Connection::GetNodesSystem, Connection::GetPhysicalID,
    const std::string&, Connection::Notification, Connection::Notification, Connection::Notification) {
    // All arguments are ignored, so none of the callbacks is ever called, and the caller must be
    // ready for a null pointer.
    return nullptr;
}

std::vector<std::unique_ptr<CommunicationInterface>> standInCommunicationInterfaces() {
    // Filled by push_back because unique_ptr can not be copied out of an initializer list. The
    // order of the calls is the order of the result, so moving a line changes the start-up order.
    std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
    interfaces.push_back(UnsupportedCommunicationInterface::tcpIp());
    interfaces.push_back(UnsupportedCommunicationInterface::rondel());
    interfaces.push_back(UnsupportedCommunicationInterface::bluvex());
    interfaces.push_back(UnsupportedCommunicationInterface::serial());
    interfaces.push_back(UnsupportedCommunicationInterface::tessel());
    return interfaces;
}

}  // namespace ferlo
