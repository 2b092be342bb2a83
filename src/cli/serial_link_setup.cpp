/*
 * Reaches a device over a serial port, either for a live command or just to ask who is there. The
 * link setup hands a serial interface to the application core, probes at once and reports the
 * identifier found on the wanted port. The probe command works without a core: it opens the port
 * itself, asks for the identifier and then the name, and prints both as one JSON line. Both take
 * their ports from the same helper, so a device path that the system does not list works in
 * either. Results arrive through callbacks, which may run inside start().
 */
#include "cli/serial_link_setup.h"

#include "cli/cli_io.h"
#include "links/ioxserial_communication_interface.h"
#include "links/qt_serial_platform.h"
#include "session/application_core.h"
#include "session/scan_devices_list.h"
#include "tree/json.h"

#include <algorithm>
#include <ostream>

namespace ferlo {

namespace {

// The port list of the platform, with `port` offered as a USB port when the
// system does not list it (a device path given on the command line).
std::shared_ptr<SerialPortList> portListWith(const std::string& port) {
    const auto listed = QtSerialPortList().availablePorts();
    if (std::find(listed.begin(), listed.end(), port) != listed.end()) return std::make_shared<QtSerialPortList>();
    return std::make_shared<QtSerialPortList>(std::vector<std::string>{port});
}

// The callback given to the probe captures this object, so the setup has to live until `done` has
// been called.
class SerialLinkSetup final : public LinkSetup {
public:
    SerialLinkSetup(Clock& clock, std::string port) : clock_(clock), port_(std::move(port)) {}

    void start(ApplicationCore& core, Done done) override {
        if (port_.empty()) {
            // Reported as a usage error before the core is started; link_ is still null then.
            done(Reached{"", "--serial needs a PORT", true});
            return;
        }
        auto link = std::make_unique<IoxSerialCommunicationInterface>(clock_, portListWith(port_));
        // The plain pointer is taken before ownership moves to the core, because the probe below
        // still needs the interface.
        link_ = link.get();
        std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
        interfaces.push_back(std::move(link));
        core.start(std::move(interfaces));
        // Probe now: the periodic run would list the device only seconds later.
        link_->scanRunning = true;
        link_->serialTasks([this, done = std::move(done)] {
            link_->scanRunning = false;
            // The history may hold devices on other ports, so the entry is picked by exact port
            // name.
            const auto it = std::find_if(link_->serialScanHistoryList.begin(), link_->serialScanHistoryList.end(),
                                         [this](const SerialDeviceDescriptor& d) { return d.port == port_; });
            if (it == link_->serialScanHistoryList.end()) {
                done(Reached{"", "no device answered on " + port_, false});
                return;
            }
            done(Reached{it->mac, "", false});
        });
    }

    std::string describe() const override { return "the device on " + port_; }

private:
    Clock& clock_;
    std::string port_;
    // Not owned: valid only while the core keeps its interfaces.
    IoxSerialCommunicationInterface* link_ = nullptr;  // the core's
};

}  // namespace

std::unique_ptr<LinkSetup> makeSerialLinkSetup(Clock& clock, std::string port) {
    return std::make_unique<SerialLinkSetup>(clock, std::move(port));
}

// Keeps what the callbacks need after start() has returned. The clock and both streams are
// references, so the caller's objects must outlive the command.
struct ProbeSerialCommand::World {
    Clock& clock;
    std::string port;
    std::ostream& out;
    std::ostream& err;
    Finished finished;
    std::unique_ptr<IoxSerialCommunicationInterface> link;
};

ProbeSerialCommand::ProbeSerialCommand(Clock& clock, std::string port, std::ostream& out, std::ostream& err,
                                       Finished finished)
    : world_(std::make_unique<World>(World{clock, std::move(port), out, err, std::move(finished), nullptr})) {}

// Defined here, where World is a complete type, as unique_ptr needs it to delete one.
ProbeSerialCommand::~ProbeSerialCommand() = default;

void ProbeSerialCommand::start() {
    auto& w = *world_;
    const auto ports = portListWith(w.port);
    auto handle = ports->portByName(w.port);
    std::string error;
    if (!handle) {
        w.err << "ferloctl: no serial port " << w.port << '\n';
        w.finished(kExitUsage);
        return;
    }
    if (!handle->open(error)) {
        w.err << "ferloctl: can't open " << w.port << ": " << error << '\n';
        w.finished(kExitDeviceFailed);
        return;
    }
    w.link = std::make_unique<IoxSerialCommunicationInterface>(w.clock, ports);
    // The requests are nested because the name is asked for only once the identifier has arrived.
    // Each callback holds its own copy of the handle, and refers to the World, which must exist
    // until the last one has run.
    w.link->readMAC(handle, [&w, handle](std::string mac) {
        w.link->readName(handle, [&w, handle, mac](std::string name) {
            handle->close();
            Json line = Json::object();
            line["physical_id"] = mac;
            line["name"] = name;
            line["port"] = w.port;
            w.out << jsonDump(line) << '\n';
            // Checked after printing: a device that gives an identifier but no name still yields
            // its line, with "name" empty, followed by the message and the failure code.
            if (mac.empty() || name.empty()) {
                w.err << "ferloctl: the device on " << w.port << " did not give its identifier and name\n";
                w.finished(kExitDeviceFailed);
                return;
            }
            w.finished(kExitDone);
        });
    });
}

}  // namespace ferlo
