#pragma once

#include "base/clock.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferlo {

class CredentialStore;

// A command that talks to a device: browse, get, set, trigger, watch.
struct LiveOptions {
    std::string command;
    std::vector<std::string> arguments;  // the command's own (paths, values)
    std::string sim;                     // fixture of the in-process simulator
    std::string simPassword;             // protects the simulated device ("" = open)
    std::optional<std::string> password;
    std::string storeFolder;  // "" = the user's documents folder
    Millis connectTimeout = 15000;
    std::optional<Millis> watchFor;  // none: until interrupted
    bool verbose = false;
};

bool isLiveCommand(const std::string& command);
// The options, or the text of a usage error. Only the known options are
// options: "-3.25" is a value.
std::variant<LiveOptions, std::string> parseLiveArguments(const std::string& command,
                                                          const std::vector<std::string>& arguments);

// Runs one live command on the application's own core: the local store, the
// device set and the supervisor connect the device, and the node types' write
// routines do the writing. Everything waits on the clock, so tests run it in
// virtual time. `finished` gets the exit code once.
class LiveCommand {
public:
    using Finished = std::function<void(int exitCode)>;

    LiveCommand(Clock& clock, CredentialStore& credentials, LiveOptions options, std::string programFolder,
                std::ostream& out, std::ostream& err, Finished finished);
    ~LiveCommand();
    LiveCommand(const LiveCommand&) = delete;
    LiveCommand& operator=(const LiveCommand&) = delete;

    void start();

private:
    struct World;
    std::unique_ptr<World> world_;
};

}  // namespace ferlo
