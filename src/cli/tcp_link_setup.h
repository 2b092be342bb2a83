#pragma once

#include "base/clock.h"
#include "cli/live_command.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace ferlo {

// --tcp HOST:PORT: the network link on the platform's sockets; the device is
// added by its address and listed once its first probe answers.
std::unique_ptr<LinkSetup> makeTcpLinkSetup(Clock& clock, std::string hostAndPort);

// ferloctl discover: runs the network link's service discovery for `duration`
// and prints one JSON object per device it found ("physical_id", "name",
// "address"). Without discovery on this platform it prints nothing and says
// so on `err`. `finished` gets the exit code once.
class DiscoverCommand {
public:
    using Finished = std::function<void(int exitCode)>;

    DiscoverCommand(Clock& clock, Millis duration, std::ostream& out, std::ostream& err, Finished finished);
    ~DiscoverCommand();
    DiscoverCommand(const DiscoverCommand&) = delete;
    DiscoverCommand& operator=(const DiscoverCommand&) = delete;

    void start();

private:
    struct World;
    std::unique_ptr<World> world_;
};

}  // namespace ferlo
