/*
 * Finds devices on USB serial ports by asking each port not yet known for an identifier and a
 * name. A timer starts a run, which withdraws the devices of vanished ports and then probes the
 * remaining ports strictly one after another: open, read the identifier, read the name, close,
 * list. serialScanHistoryList holds the ports that answered, and they are not probed again while
 * they stay present. The probe is a chain of callbacks, and the run ends only when the last one
 * calls back.
 */
#include "links/ioxserial_communication_interface.h"

#include "session/physical_id.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "links/ioxserial_connection.h"
#include "session/scan_devices_list.h"

#include <algorithm>
#include <cctype>

namespace ferlo {

namespace {

// Each doubled backslash is a single one in the text sent: read root\sys\_id.
constexpr const char* kIdRequest = "read root\\sys\\_id";
constexpr const char* kNameRequest = "read root\\sys\\_name";



}  // namespace

// Takes the quoted text out of the third of exactly three ":" parts. For x:y: "Pump" the third
// part splits at the quotes and its second piece, Pump, is the value. Any other number of colons,
// or a third part without a quote, gives "".
std::string serialProbeValue(const std::string& answer) {
    const auto parts = splitString(answer, ":");
    if (parts.size() != 3) return "";
    const auto pieces = splitString(parts[2], "\"");
    if (pieces.size() < 2) return "";
    return pieces[1];
}

std::string serialMacFromIdentifier(const std::string& value, std::string& error) {
    return physicalIdFromDeviceId(value, &error).value_or("");
}

IoxSerialCommunicationInterface::IoxSerialCommunicationInterface(Clock& clock, std::shared_ptr<SerialPortList> ports)
    : clock_(clock), ports_(std::move(ports)) {}

IoxSerialCommunicationInterface::~IoxSerialCommunicationInterface() = default;

// `done` tells that the timer is set, not that a port has been probed.
void IoxSerialCommunicationInterface::initScanEngine(ScanDevicesList& scanDevices, Done done) {
    scanDevices_ = &scanDevices;
    taskTimer_ = clock_.startPeriodic(kTaskInterval, [this] { periodicTask(); });
    if (done) done();
}

void IoxSerialCommunicationInterface::periodicTask() {
    // A run can outlast the timer's interval because its probes wait for answers; ticks in between
    // are skipped, so two runs never share a port. The flag falls only when the run calls back, so
    // a path that forgot to do so would end scanning for good.
    if (scanRunning) return;
    scanRunning = true;
    std::weak_ptr<int> alive = alive_;
    serialTasks([this, alive] {
        if (!alive.expired()) scanRunning = false;
    });
}

void IoxSerialCommunicationInterface::serialTasks(Done done) {
    availablePorts = ports_->availablePorts();
    const auto gone = [this](const SerialDeviceDescriptor& d) {
        return std::find(availablePorts.begin(), availablePorts.end(), d.port) == availablePorts.end();
    };
    if (scanDevices_ != nullptr) {
        // Must come before the erase below, which discards the identifiers needed to withdraw the
        // devices.
        for (const auto& descriptor : serialScanHistoryList) {
            if (gone(descriptor)) scanDevices_->removeDevice(descriptor.mac, *this);
        }
    }
    // Forgetting the port lets it be probed afresh when something is plugged in there again.
    std::erase_if(serialScanHistoryList, gone);
    // The ports of this run; the list may be enumerated again while a probe waits.
    probeFrom(std::make_shared<const std::vector<std::string>>(availablePorts), 0, std::move(done));
}

// Skips known ports in a loop and probes the first unknown one, whose callback continues at the
// next index. With three ports of which the first is known, index 0 is passed over, port 1 is
// probed and the callback resumes at 2. A port that gave no usable answer is not in the history
// and is tried again in the next run.
void IoxSerialCommunicationInterface::probeFrom(std::shared_ptr<const std::vector<std::string>> ports,
                                                std::size_t index, Done done) {
    while (index < ports->size()) {
        const std::string& name = (*ports)[index];
        const bool known = std::any_of(serialScanHistoryList.begin(), serialScanHistoryList.end(),
                                       [&](const SerialDeviceDescriptor& d) { return d.port == name; });
        if (!known) break;
        ++index;
    }
    if (index >= ports->size()) {
        if (done) done();
        return;
    }
    std::weak_ptr<int> alive = alive_;
    probePort((*ports)[index], [this, alive, ports, index, done = std::move(done)]() mutable {
        if (!alive.expired()) probeFrom(std::move(ports), index + 1, std::move(done));
    });
}

// While the interface exists, each way out has to call `next`, or the run stops at this port.
void IoxSerialCommunicationInterface::probePort(const std::string& portName, Done next) {
    auto port = ports_->portByName(portName);
    if (!port) {
        logLine("IoxSerialCommunicationInterface - ERROR: no serial port named " + toASCIIString(portName));
        next();
        return;
    }
    // A port that is already open is in use, for example by a connection, and a probe would mix
    // its requests into that traffic.
    if (port->transport() != SerialTransport::usb || port->isOpen()) {
        next();
        return;
    }
    std::string error;
    if (!port->open(error)) {
        next();
        return;
    }
    std::weak_ptr<int> alive = alive_;
    readMAC(port, [this, alive, port, portName, next = std::move(next)](std::string mac) mutable {
        // The interface can go away during the read. The port is then closed through the captured
        // pointer, and no member is touched.
        if (alive.expired()) {
            port->close();
            return;
        }
        readName(port, [this, alive, port, portName, mac, next = std::move(next)](std::string name) {
            // Closed before the device is listed, so a connection can open it.
            port->close();
            if (alive.expired()) return;
            // Both answers are needed. A port that gave only one of them is neither listed nor
            // remembered.
            if (!portName.empty() && !mac.empty() && !name.empty()) {
                if (scanDevices_ != nullptr)
                    scanDevices_->addDevice(GeneralDeviceScanData{name, mac, {}}, *this, portName);
                serialScanHistoryList.push_back(SerialDeviceDescriptor{mac, name, portName});
            }
            next();
        });
    });
}

// Yields "" for every failure, and probePort then does not list the port. A failed write is only
// logged: the read still runs, and its answer decides.
void IoxSerialCommunicationInterface::readMAC(const std::shared_ptr<SerialPort>& port,
                                              std::function<void(std::string mac)> done) {
    std::weak_ptr<int> alive = alive_;
    serialWriteNonBlocking(clock_, port, kIdRequest, false, [this, alive, port, done = std::move(done)](bool ok) {
        if (alive.expired()) return;
        if (!ok) logLine("IoxSerialCommunicationInterface + readMAC: write ERROR.");
        serialRead(clock_, port, [done](std::optional<std::string> answer) {
            if (!answer) {
                logLine("IoxSerialCommunicationInterface - bad MAC FORMAT: the port failed while reading");
                done("");
                return;
            }
            const std::string value = serialProbeValue(*answer);
            // Too short for an identifier, which includes the "" of a port that answered nothing
            // usable. It is dropped without a log line, while a longer value that cannot be
            // converted is logged with its reason.
            if (value.size() < 16) {
                done("");
                return;
            }
            std::string error;
            std::string mac = serialMacFromIdentifier(value, error);
            if (mac.empty()) logLine("IoxSerialCommunicationInterface - bad MAC FORMAT: " + error);
            done(std::move(mac));
        });
    });
}

void IoxSerialCommunicationInterface::readName(const std::shared_ptr<SerialPort>& port,
                                               std::function<void(std::string name)> done) {
    std::weak_ptr<int> alive = alive_;
    serialWriteNonBlocking(clock_, port, kNameRequest, false, [this, alive, port, done = std::move(done)](bool ok) {
        if (alive.expired()) return;
        if (!ok) logLine("IoxSerialCommunicationInterface + readName: write ERROR");
        // Unlike readMAC, waits before reading to give the answer time to arrive. The interface
        // may go away meanwhile, so the token is checked again before clock_ is used.
        clock_.callLater(kNameAnswerDelay, [this, alive, port, done] {
            if (alive.expired()) return;
            serialRead(clock_, port, [done](std::optional<std::string> answer) {
                if (!answer) {
                    logLine("IoxSerialCommunicationInterface + readName - bad format.");
                    done("");
                    return;
                }
                // One byte per character on the wire; the device speaks UTF-8.
                const std::string value = serialProbeValue(*answer);
                // Valid UTF-8 passes unchanged; otherwise each byte is taken as a Latin-1
                // character. The bytes C3 A9 stay as they are, while a lone E9 becomes C3 A9.
                done(isValidUtf8(value) ? value : latin1ToUtf8(value));
            });
        });
    });
}

// No port is looked up here: the connection receives the shared port list together with its ID and
// works from those.
std::unique_ptr<Connection> IoxSerialCommunicationInterface::createConnection(
    const ConnectionContext& context, const std::string& connectionId, Connection::GetNodesSystem getNodesSystem,
    Connection::GetPhysicalID getPhysicalID, const std::string& name, Connection::Notification onChange,
    Connection::Notification onDisconnect, Connection::Notification onConnect) {
    (void)name;
    logLine("Connection id = " + toASCIIString(connectionId));
    return std::make_unique<IoxSerialConnection>(context, connectionId, ports_, std::move(getNodesSystem),
                                                 std::move(getPhysicalID), this, std::move(onChange),
                                                 std::move(onDisconnect), std::move(onConnect));
}

}  // namespace ferlo
