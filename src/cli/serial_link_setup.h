#pragma once

#include "base/clock.h"
#include "cli/live_command.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace ferlo {

// --serial PORT: the serial link on the platform's serial ports. A device
// path not among them (a simulator's pseudo-terminal) is offered as a USB
// port. The device is the one the link's probe lists on that port.
std::unique_ptr<LinkSetup> makeSerialLinkSetup(Clock& clock, std::string port);

// ferloctl probe-serial PORT: opens the port, reads the device's identifier
// and name as the link's probe does, and prints {"physical_id","name","port"}.
// `finished` gets the exit code once.
class ProbeSerialCommand {
public:
    using Finished = std::function<void(int exitCode)>;

    ProbeSerialCommand(Clock& clock, std::string port, std::ostream& out, std::ostream& err, Finished finished);
    ~ProbeSerialCommand();
    ProbeSerialCommand(const ProbeSerialCommand&) = delete;
    ProbeSerialCommand& operator=(const ProbeSerialCommand&) = delete;

    void start();

private:
    struct World;
    std::unique_ptr<World> world_;
};

}  // namespace ferlo
