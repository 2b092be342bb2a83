#pragma once

#include "base/change_notifier.h"
#include "session/connection.h"

#include <functional>
#include <memory>
#include <string>

namespace ferlo {

class ScanDevicesList;

// The class names of the links, as logs and the start-up order know them.
inline constexpr const char* kTcpIpInterfaceName = "IoxSocketCommunicationInterface";
inline constexpr const char* kRondelInterfaceName = "RondelCommunicationInterface";
inline constexpr const char* kBluvexInterfaceName = "BluvexCommunicationInterface";
inline constexpr const char* kSerialInterfaceName = "IoxSerialCommunicationInterface";
inline constexpr const char* kTesselInterfaceName = "TesselCommunicationInterface";

// The symbol the device list shows for a link.
enum class LinkIcon { none, network, usb, bluetooth };

// One way of reaching devices (TCP/IP, serial, BLE). It discovers devices by
// its own means, reports them to the scan list and makes the connections to
// them. A connection keeps the interface that made it and refuses to exchange
// over one this platform cannot run. Interfaces live as long as the
// application; the connections they make belong to the logical device.
//
// It notifies when its own state (a radio switched on or off) changes.
class CommunicationInterface : public ChangeNotifier {
public:
    using Done = std::function<void()>;

    ~CommunicationInterface() override = default;

    virtual bool isSupported() const = 0;
    // Text describing the interface, for logs.
    virtual std::string getDescription() const = 0;
    // The name device logs give the link by ("IoxSerialCommunicationInterface").
    virtual std::string className() const { return "CommunicationInterface"; }

    // Starts discovering and keeps `scanDevices` up to date from then on with
    // addDevice / updateDevice / removeDevice. `done` once discovery runs; the
    // list outlives the interface's work. Only called on a supported interface.
    virtual void initScanEngine(ScanDevicesList& scanDevices, Done done) {
        (void)scanDevices;
        if (done) done();
    }

    // A new connection, `idle`, to the device at `connectionId` (the link's
    // remote identifier in the scan list); `name` is the scan entry's name.
    // The context comes from the device set, which holds the clock and the
    // password store every connection needs. None when this interface cannot
    // reach that address at all.
    virtual std::unique_ptr<Connection> createConnection(
        const ConnectionContext& context, const std::string& connectionId, Connection::GetNodesSystem getNodesSystem,
        Connection::GetPhysicalID getPhysicalID, const std::string& name, Connection::Notification onChange,
        Connection::Notification onDisconnect, Connection::Notification onConnect) = 0;

    // A device reachable over several links is driven over the one with the
    // highest number (serial 4, TCP/IP 2, Windows BLE 1).
    virtual int getPriority() const = 0;

    virtual LinkIcon getIconData() const { return LinkIcon::none; }
    // The label of the switch that turns the radio on or off; "" when the
    // interface has no switch.
    virtual std::string getToggleString() const { return ""; }
    virtual void toggleAction() {}
    // Able to discover right now (radio on).
    virtual bool isActive() const { return isSupported(); }
};

}  // namespace ferlo
