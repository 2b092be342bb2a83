#pragma once

#include "base/clock.h"
#include "links/serial_port.h"
#include "session/communication_interface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ferlo {

class ScanDevicesList;

// A device found on a serial port.
struct SerialDeviceDescriptor {
    std::string mac;   // physical identifier
    std::string name;  // as the device gave it
    std::string port;  // port name, also the connection ID

    bool operator==(const SerialDeviceDescriptor&) const = default;
};

// The value of a probe's answer row "path:{"value":"..."}": the row split at
// ":" must give three parts, and the value is what stands between the first
// two double quotes of the third. "" otherwise.
std::string serialProbeValue(const std::string& answer);

// The physical identifier from the value of "root\sys\_id": past its first 16
// characters come the device's base address as 12 hexadecimal digits; the
// last byte is raised by 2 and wraps past 255 to 1, not to 0, because the
// firmware derives its USB address that way. "" with `error` set when the
// value has no such address.
std::string serialMacFromIdentifier(const std::string& value, std::string& error);

// The serial link: every five seconds it lists the serial ports, probes each
// new USB port by reading the device's identifier and name, and keeps the
// scan list in step with what it found. A port is probed until a device
// answers on it and not again until it disappears.
class IoxSerialCommunicationInterface final : public CommunicationInterface {
public:
    static constexpr Millis kTaskInterval = 5000;
    // Time the device is given to fill in its name before the answer is read.
    static constexpr Millis kNameAnswerDelay = 100;

    IoxSerialCommunicationInterface(Clock& clock, std::shared_ptr<SerialPortList> ports);
    ~IoxSerialCommunicationInterface() override;

    bool isSupported() const override { return true; }
    std::string getDescription() const override { return "USB serial devices"; }
    std::string className() const override { return kSerialInterfaceName; }
    // Serial wins over every other link to the same device.
    int getPriority() const override { return 4; }
    LinkIcon getIconData() const override { return LinkIcon::usb; }

    // The first run comes after five seconds.
    void initScanEngine(ScanDevicesList& scanDevices, Done done) override;
    std::unique_ptr<Connection> createConnection(const ConnectionContext& context, const std::string& connectionId,
                                                 Connection::GetNodesSystem getNodesSystem,
                                                 Connection::GetPhysicalID getPhysicalID, const std::string& name,
                                                 Connection::Notification onChange,
                                                 Connection::Notification onDisconnect,
                                                 Connection::Notification onConnect) override;

    // One run of the periodic task, skipped while another is still going.
    void periodicTask();
    // One run over the port list; `done` once every new port was probed.
    void serialTasks(Done done);

    // The identifier and the name of the device on an open port; "" when it
    // did not give them.
    void readMAC(const std::shared_ptr<SerialPort>& port, std::function<void(std::string mac)> done);
    void readName(const std::shared_ptr<SerialPort>& port, std::function<void(std::string name)> done);

    std::vector<std::string> availablePorts;
    bool scanRunning = false;
    // One entry per port a device answered on. There is one serial link per
    // process, so this is the process's list.
    std::vector<SerialDeviceDescriptor> serialScanHistoryList;

private:
    void probeFrom(std::shared_ptr<const std::vector<std::string>> ports, std::size_t index, Done done);
    void probePort(const std::string& portName, Done next);

    Clock& clock_;
    std::shared_ptr<SerialPortList> ports_;
    ScanDevicesList* scanDevices_ = nullptr;
    std::unique_ptr<Timer> taskTimer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ferlo
