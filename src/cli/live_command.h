#pragma once

#include "base/clock.h"
#include "memory/file_preparation.h"
#include "memory/item_list_transfers.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ferlo {

class ApplicationCore;
class CredentialStore;
struct RoastRecord;

// A command that talks to a device: browse, get, set, trigger, watch, and the
// element commands (list, upload, download, rename, delete, move, swap).
struct LiveOptions {
    std::string command;
    std::vector<std::string> arguments;  // the command's own (paths, values)
    std::string sim;                     // fixture of the in-process simulator
    std::string tcp;                     // HOST:PORT of a network device
    std::string serial;                  // serial port (name or device path) of a USB device
    std::string simPassword;             // protects the simulated device ("" = open)
    std::optional<std::string> password;
    std::string passwordFile;  // the password's file, read by the program before the command runs
    bool askPassword = false;  // the program asks for it on the terminal
    std::string storeFolder;   // "" = the user's documents folder
    Millis connectTimeout = 15000;
    std::optional<Millis> watchFor;  // none: until interrupted
    bool verbose = false;
    std::string outFolder;                   // download: where the file goes ("" = the downloads folder)
    std::string newPasswordFile;             // set-password: the new password's file, read by the program
    std::optional<std::string> newPassword;  // set-password: the new password, once read
    bool progressBar = false;                // element transfers: a bar on standard error
    bool startRoast = false;                 // roast-log: start the roaster as the panel's start button does
    bool replace = false;                    // upload: the element in the slot may be replaced
};

// What the element commands and roast-log need of the program around them.
struct ElementTools {
    FileConverters converters;
    ItemListTransfers::WavEncoder wavEncoder;
    // roast-log: draws the recorded roast's chart as a PNG file beside its
    // CSV; "" when it could not (the reason in `error`). None: no chart.
    std::function<bool(const RoastRecord& record, bool fahrenheit, const std::string& pngPath, std::string& error)>
        drawRoastChart;
};

bool isLiveCommand(const std::string& command);
// The options, or the text of a usage error. Only the known options are
// options: "-3.25" is a value.
std::variant<LiveOptions, std::string> parseLiveArguments(const std::string& command,
                                                          const std::vector<std::string>& arguments);

// Puts the device of a live command in reach: gives the core the link's
// interfaces, starts it and finds the device. The in-process simulator is one
// such link; the network one needs the platform's sockets and lives with the
// program.
class LinkSetup {
public:
    struct Reached {
        std::string physicalID;  // "" when the device could not be reached
        std::string error;       // why, for the user
        bool usage = false;      // the command line named something that is not there
    };
    using Done = std::function<void(const Reached& reached)>;

    virtual ~LinkSetup() = default;
    // Starts the core with the link's interfaces (unless the link cannot even
    // be set up); `done` once, possibly from inside this call.
    virtual void start(ApplicationCore& core, Done done) = 0;
    // The device as messages name it, e.g. "the device at 10.0.0.5:80".
    virtual std::string describe() const = 0;
};

// The simulated device of --sim, in-process, moving with `clock`; it refuses
// the writes to `refusedWrites` (tests).
std::unique_ptr<LinkSetup> makeSimulatorLinkSetup(Clock& clock, std::string fixture, std::string password,
                                                  std::string programFolder,
                                                  std::vector<std::string> refusedWrites = {});

// Runs one live command on the application's own core: the local store, the
// device set and the supervisor connect the device, and the node types' write
// routines do the writing. Everything waits on the clock, so tests run it in
// virtual time. `finished` gets the exit code once. Without a `link`, the
// simulator of options.sim is used.
class LiveCommand {
public:
    using Finished = std::function<void(int exitCode)>;

    LiveCommand(Clock& clock, CredentialStore& credentials, LiveOptions options, std::string programFolder,
                std::ostream& out, std::ostream& err, Finished finished, std::unique_ptr<LinkSetup> link = nullptr,
                ElementTools elementTools = {});
    ~LiveCommand();
    LiveCommand(const LiveCommand&) = delete;
    LiveCommand& operator=(const LiveCommand&) = delete;

    void start();

private:
    struct World;
    std::unique_ptr<World> world_;
};

}  // namespace ferlo
