/*
 * Creates the connection objects for this link, giving each the interface itself and the central
 * it holds.
 */
#include "links/rondel_communication_interface.h"

#include "links/rondel_connection.h"

namespace ferlo {

// The unnamed string is not used here. The connection gets a plain pointer to this interface, and
// the callbacks are moved into it.
std::unique_ptr<Connection> RondelCommunicationInterface::createConnection(
    const ConnectionContext& context, const std::string& connectionId, Connection::GetNodesSystem getNodesSystem,
    Connection::GetPhysicalID getPhysicalID, const std::string&, Connection::Notification onChange,
    Connection::Notification onDisconnect, Connection::Notification onConnect) {
    return std::make_unique<RondelConnection>(context, connectionId, std::move(getNodesSystem),
                                              std::move(getPhysicalID), this, central_, std::move(onChange),
                                              std::move(onDisconnect), std::move(onConnect));
}

}  // namespace ferlo
