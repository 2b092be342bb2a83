/*
 * Runs one ferloctl command against a live or simulated device, from checking its arguments to its
 * exit code. parseLiveArguments refuses what can be refused without a device; LiveCommand::World
 * then moves through start, reached, connected and secured, and secured branches to the command
 * itself. Nothing here blocks: progress comes from clock timers and from the answers of the device
 * set, and the polling waits share the one `ticker`, so starting a wait replaces the one before.
 * The end goes through finish, often by way of usage or fail, which drops timers and subscriptions
 * and reports the exit code once.
 */
#include "cli/live_command.h"

#include "base/debug_log.h"
#include "base/numbers.h"
#include "base/text.h"
#include "cli/cli_io.h"
#include "cli/element_commands.h"
#include "cli/node_lines.h"
#include "devsim/bundled_fixtures.h"
#include "devsim/device_simulator.h"
#include "memory/firmware_file.h"
#include "memory/fw_update_handler.h"
#include "memory/password_change.h"
#include "roast/roast_folder.h"
#include "roast/roast_keeper.h"
#include "roast/roast_recorder.h"
#include "roast/roast_summary.h"
#include "session/application_core.h"
#include "session/in_memory_link.h"
#include "session/physical_id.h"
#include "tree/node_action.h"
#include "tree/node_array.h"
#include "tree/node_control.h"
#include "tree/node_description.h"
#include "tree/node_enum.h"
#include "tree/node_float.h"
#include "tree/node_item.h"
#include "tree/node_par_list.h"
#include "tree/nodes_system.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace ferlo {

namespace {

// The polling step of waitFor: a condition that has come true is noticed about 20 ms later at
// most.
constexpr Millis kCheckInterval = 20;
// How often watch flushes its lines and looks at the link: the lines of a
// poll are together anyway, and a wake-up more per poll is not free.
constexpr Millis kWatchInterval = 100;
// A protected device answers the first requests before the password has gone
// out with a token; this long it may take to accept it.
constexpr Millis kSecureTimeout = 4000;
// roast-log --start: how long the roaster has to confirm the pre-heat, and how
// often the write is tried again meanwhile (a refused session takes it too).
constexpr Millis kPreheatTimeout = 10'000;
constexpr Millis kPreheatRetryInterval = 1000;

const std::vector<std::string> kCommands = {"browse", "get",      "set",          "trigger",
                                            "watch",  "firmware", "set-password", "roast-log"};

// Takes 0 to 10,000,000 seconds, both included, and cuts to whole milliseconds: "2.5" gives 2500
// and "0.0004" gives 0. A negative or larger number, or text that is no number, gives nullopt,
// which the caller turns into a usage error.
std::optional<Millis> parseMillisFromSeconds(const std::string& text) {
    const auto seconds = parseReal(text);
    if (!seconds || *seconds < 0 || *seconds > 1e7) return std::nullopt;
    return static_cast<Millis>(*seconds * 1000);
}

// The simulated device's identifier, derived from its "_id" as on every link.
std::string simulatedPhysicalID(DeviceSimulator& simulator) {
    const auto* id = dynamic_cast<NodeItem*>(simulator.node("root\\sys\\_id"));
    // World::reached takes an empty identifier as a failure, so a fixture without a usable "_id"
    // gets a fixed address instead.
    return (id ? physicalIdFromDeviceId(id->value) : std::nullopt).value_or("00:00:00:00:00:01");
}

// Reads a JSON array first and falls back to comma-separated numbers, so "[1,2.5]" and "1,2.5"
// both give 1 and 2.5. On a bad element `ok` turns false but reading goes on: the array form drops
// the element, the comma form puts 0.0 in its place. The result may be used only after `ok` has
// been checked. "[]" is a valid, empty array.
std::vector<double> parseNumbers(const std::string& text, bool& ok) {
    std::vector<double> numbers;
    auto json = parseJson(text);
    ok = true;
    if (json.is_array()) {
        for (const auto& element : json) {
            if (!element.is_number())
                ok = false;
            else
                numbers.push_back(element.get<double>());
        }
        return numbers;
    }
    for (const auto& field : splitString(text, ",")) {
        const auto x = parseReal(field);
        if (!x) ok = false;
        numbers.push_back(x.value_or(0.0));
    }
    return numbers;
}

}  // namespace

bool isLiveCommand(const std::string& command) {
    return std::find(kCommands.begin(), kCommands.end(), command) != kCommands.end() || isElementCommand(command);
}

// Gives either the options or the text of a usage error. Options and bare arguments may come in
// any order, so the checks that depend on the command or on two options together wait until the
// loop has seen everything. When an option that takes a value is repeated, the last value counts.
std::variant<LiveOptions, std::string> parseLiveArguments(const std::string& command,
                                                          const std::vector<std::string>& arguments) {
    LiveOptions options;
    options.command = command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& a = arguments[i];
        // Moves `i` onto the value, so the loop's own step then goes on behind it. `a` still
        // refers to the option, which lets the messages name it after the move. The value is taken
        // whatever it looks like, even when it begins with "--".
        const auto takeValue = [&](std::string& into) -> bool {
            if (i + 1 == arguments.size()) return false;
            into = arguments[++i];
            return true;
        };
        std::string value;
        if (a == "--sim") {
            if (!takeValue(options.sim)) return "--sim needs a FIXTURE (amp, roaster or a file)";
        } else if (a == "--tcp") {
            if (!takeValue(options.tcp)) return "--tcp needs a HOST:PORT";
        } else if (a == "--serial") {
            if (!takeValue(options.serial)) return "--serial needs a PORT";
        } else if (a == "--sim-password") {
            if (!takeValue(options.simPassword)) return "--sim-password needs a TEXT";
        } else if (a == "--password") {
            if (!takeValue(value)) return "--password needs a TEXT";
            // The password is an optional, not a plain string: an empty text given here still
            // counts as a password in the check below that allows only one source.
            options.password = value;
        } else if (a == "--password-file") {
            // An empty name is refused because an empty passwordFile stands for "not given" in the
            // later checks. The same holds for --new-password-file and --out.
            if (!takeValue(options.passwordFile) || options.passwordFile.empty()) return "--password-file needs a FILE";
        } else if (a == "--ask-password") {
            options.askPassword = true;
        } else if (a == "--store-dir") {
            if (!takeValue(options.storeFolder)) return "--store-dir needs a FOLDER";
        } else if (a == "--timeout" || a == "--seconds") {
            if (!takeValue(value)) return a + " needs a number of seconds";
            auto ms = parseMillisFromSeconds(value);
            if (!ms) return a + " needs a number of seconds, not " + value;
            if (a == "--timeout")
                options.connectTimeout = *ms;
            else
                options.watchFor = *ms;
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--new-password-file") {
            if (!takeValue(options.newPasswordFile) || options.newPasswordFile.empty())
                return "--new-password-file needs a FILE";
        } else if (a == "--start") {
            options.startRoast = true;
        } else if (a == "--replace") {
            options.replace = true;
        } else if (a == "--out") {
            if (!takeValue(options.outFolder) || options.outFolder.empty()) return "--out needs a FOLDER";
        } else if (startsWith(a, "--")) {
            return "unknown option: " + a;
        } else {
            options.arguments.push_back(a);
        }
    }
    // Counts the links given and wants exactly one: none gives 0, --sim with --tcp gives 2, and
    // both are refused. An empty value counts as not given.
    if (int{!options.sim.empty()} + int{!options.tcp.empty()} + int{!options.serial.empty()} != 1)
        return "one link is needed: --sim FIXTURE, --tcp HOST:PORT or --serial PORT";
    if (!options.simPassword.empty() && options.sim.empty()) return "--sim-password goes with --sim";
    if (int{options.password.has_value()} + int{!options.passwordFile.empty()} + int{options.askPassword} > 1)
        return "give the password one way: --password, --password-file or --ask-password";
    // World indexes the arguments without looking at their number again: secured takes the first,
    // runWrite the first two, updateFirmware the first. These counts are what makes that valid, so
    // a new command that reads arguments needs its check here. watch has no count: no PATH means
    // all nodes.
    const auto n = options.arguments.size();
    if (command == "browse" && n != 0) return "browse takes no PATH";
    if ((command == "get" || command == "trigger") && n != 1) return command + " needs exactly one PATH";
    if (command == "set" && n != 2) return "set needs a PATH and a VALUE";
    if (options.watchFor && command != "watch") return "--seconds goes with watch";
    if (!options.outFolder.empty() && command != "download" && command != "roast-log")
        return "--out goes with download or roast-log";
    if (command == "roast-log" && (n != 0 || options.outFolder.empty())) return "roast-log needs --out DIR and no PATH";
    if (options.startRoast && command != "roast-log") return "--start goes with roast-log";
    if (options.replace && command != "upload") return "--replace goes with upload";
    if (command == "firmware" && n != 1) return "firmware needs exactly one FILE";
    if (command == "set-password" && n != 0)
        return "set-password takes the new password from a terminal or --new-password-file";
    if (!options.newPasswordFile.empty() && command != "set-password")
        return "--new-password-file goes with set-password";
    if (isElementCommand(command)) {
        // The element commands check their own arguments; an empty string means they are fine.
        if (auto error = elementCommandUsageError(command, options.arguments); !error.empty()) return error;
    }
    return options;
}

namespace {

// The link to a simulated device in this process. The simulator and its device end are members
// because the link goes on using them after start has returned.
class SimulatorLinkSetup final : public LinkSetup {
public:
    SimulatorLinkSetup(Clock& clock, std::string fixture, std::string password, std::string programFolder,
                       std::vector<std::string> refusedWrites)
        : clock_(clock),
          fixture_(std::move(fixture)),
          password_(std::move(password)),
          programFolder_(std::move(programFolder)),
          refusedWrites_(std::move(refusedWrites)) {}

    // Builds the simulator, then the link that reaches it, then starts the core, and calls `done`
    // last, since the receiver at once uses the core's scan list and supervisor. `done` runs
    // inside this call, not later, so the caller must have its own state ready before calling
    // start.
    void start(ApplicationCore& core, Done done) override {
        // The simulated device moves its live values with the clock, as a real one does.
        SimulatorOptions simulatorOptions;
        simulatorOptions.liveInterval = 200;
        simulatorOptions.password = password_;
        simulatorOptions.refusedWrites = refusedWrites_;
        simulator_ = DeviceSimulator::fromFixture(fixture_, programFolder_, clock_, simulatorOptions);
        if (!simulator_) {
            // The `true` marks this as a usage error: a fixture that cannot be loaded is a wrong
            // argument, not a device that failed to answer.
            done(Reached{"", "no device in " + bundledFixturePath(fixture_, programFolder_), true});
            return;
        }
        deviceEnd_ = std::make_unique<InMemoryDeviceEnd>(clock_, simulator_);
        const auto physicalID = simulatedPhysicalID(*simulator_);

        auto link = std::make_unique<InMemoryCommunicationInterface>(clock_, "InMemoryCommunicationInterface", 2);
        std::string name = "simulator";
        // A fixture without a "_name" item keeps the name "simulator".
        if (auto* deviceName = dynamic_cast<NodeItem*>(simulator_->node("root\\sys\\_name"))) name = deviceName->value;
        link->addReachableDevice(physicalID, name, "sim:" + fixture_, *deviceEnd_);
        std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
        interfaces.push_back(std::move(link));
        core.start(std::move(interfaces));
        done(Reached{physicalID, "", false});
    }
    std::string describe() const override { return "the simulated device"; }

private:
    Clock& clock_;
    std::string fixture_;
    std::string password_;
    std::string programFolder_;
    std::vector<std::string> refusedWrites_;
    std::shared_ptr<DeviceSimulator> simulator_;
    std::unique_ptr<InMemoryDeviceEnd> deviceEnd_;
};

}  // namespace

std::unique_ptr<LinkSetup> makeSimulatorLinkSetup(Clock& clock, std::string fixture, std::string password,
                                                  std::string programFolder, std::vector<std::string> refusedWrites) {
    return std::make_unique<SimulatorLinkSetup>(clock, std::move(fixture), std::move(password),
                                                std::move(programFolder), std::move(refusedWrites));
}

// All the state of one run. The callbacks given to the clock, the core and the link capture
// `this`, so World is held by pointer and stays at one address while they are pending.
struct LiveCommand::World {
    World(Clock& c, CredentialStore& credentials, LiveOptions o, std::string folder, std::ostream& output,
          std::ostream& errors, Finished f, std::unique_ptr<LinkSetup> l, ElementTools tools)
        : clock(c),
          options(std::move(o)),
          programFolder(std::move(folder)),
          out(output),
          err(errors),
          finished(std::move(f)),
          core(c, options.storeFolder, credentials),
          link(std::move(l)),
          elementTools(std::move(tools)) {
        // A link passed in wins over --sim. The parameters `o` and `folder` have been moved from
        // by now, so the members are read instead. With neither a link nor --sim, `link` stays
        // null and start reports it.
        if (!link && !options.sim.empty())
            link = makeSimulatorLinkSetup(c, options.sim, options.simPassword, programFolder);
    }

    void start();
    void reached(const LinkSetup::Reached& result);
    void waitFor(std::function<bool()> condition, Millis timeout, std::function<void()> then, std::string failure);
    // What is left of the one connect timeout, which the steps of connecting share: with 10,000 ms
    // given and the link answering after 4000, the wait for the scan list gets 6000. Past the
    // deadline it is 0 and not negative; waitFor then still checks its condition once before it
    // fails.
    Millis remaining() const { return std::max<Millis>(connectDeadline - clock.now(), 0); }
    void connected();
    void secured();
    void runWrite(Node& node);
    void watch();
    void afterExchange(const std::string& path, const char* what);
    void updateFirmware();
    void setPassword();
    void recordRoast();
    void startPreheat(const std::string& module);
    void watchRoastLink();
    void roastRecorded(const RoastRecord& record, const std::string& csvPath, const std::string& problem);
    // The single end of a run. The first call wins and later ones do nothing, so a late timer or
    // answer cannot change the exit code. `done` is set before the teardown so that whatever the
    // teardown sets off already sees it, and `finished` comes last, when no timer or subscription
    // is left. This destroys the roast recorder, so it must not be reached from inside one of the
    // recorder's callbacks; recordRoast defers those with callLater.
    void finish(int code) {
        if (done) return;
        done = true;
        ticker.reset();
        preheatDeadline.reset();
        preheatRetry.reset();
        linkWatch.reset();
        subscriptions.clear();
        roastRecorder.reset();
        if (finished) finished(code);
    }
    // For a wrong argument that shows only at run time, such as a path the device does not have.
    // fail is the counterpart for what the device or the link did, with another exit code. Both
    // finish the run, so the caller has to return right after.
    int usage(const std::string& message) {
        err << "ferloctl: " << message << '\n';
        finish(kExitUsage);
        return kExitUsage;
    }
    void fail(const std::string& message) {
        err << "ferloctl: " << message << '\n';
        finish(kExitDeviceFailed);
    }
    Node* node(const std::string& path) { return core.connectionSet().getNodeFromPath(physicalID, path); }
    // The messages of a lost link go with it unanswered, and a supervisor
    // that connects the device again does not send them: what the command
    // waits for would never come. It ends, with `message`, as the link goes.
    void watchLink(std::string message) {
        // The message is replaced before the check for an active subscription: connected sets a
        // general one, and a later call, such as afterExchange's, only makes it more exact without
        // subscribing twice.
        linkLostMessage = std::move(message);
        if (linkWatch.isActive()) return;
        linkWatch = core.connectionSet().subscribe([this] {
            if (!done && !core.connectionSet().isBrowsed(physicalID)) fail(linkLostMessage);
        });
    }
    // With `before` as "the write was confirmed" and the simulator as link this gives "the link to
    // the simulated device was lost before the write was confirmed"; an empty `before` leaves the
    // last part out.
    std::string linkLost(const std::string& before) const {
        return "the link to " + link->describe() + " was lost" + (before.empty() ? "" : " before " + before);
    }

    Clock& clock;
    // Must stay declared ahead of `core`, which is initialised from options.storeFolder: members
    // are initialised in the order of their declaration, not in that of the constructor's list.
    LiveOptions options;
    std::string programFolder;
    std::ostream& out;
    std::ostream& err;
    Finished finished;
    ApplicationCore core;
    std::unique_ptr<LinkSetup> link;
    ElementTools elementTools;
    std::unique_ptr<FirmwareUpdates> firmwareUpdates;
    std::unique_ptr<RoastFolder> roastFolder;
    std::unique_ptr<RoastRecorder> roastRecorder;
    // When the link was found lost with no roast being recorded; empty while the link is up or the
    // recorder is busy with a roast.
    std::optional<Millis> idleLinkLostAt;
    std::string physicalID;
    Millis connectDeadline = 0;
    // Set by the first answer of the link setup; a second answer is ignored.
    bool linkAnswered = false;
    // Shared by waitFor, watch and watchRoastLink, one at a time: assigning a new timer ends the
    // old one.
    std::unique_ptr<Timer> ticker;
    // Doubles as the sign that the pre-heat is still unconfirmed: startPreheat's answer does
    // nothing once this is gone.
    std::unique_ptr<Timer> preheatDeadline;
    std::unique_ptr<Timer> preheatRetry;
    std::vector<Subscription> subscriptions;
    Subscription linkWatch;
    std::string linkLostMessage;
    bool flushPending = false;  // watch lines written since the last flush
    bool done = false;
};

void LiveCommand::World::waitFor(std::function<bool()> condition, Millis timeout, std::function<void()> then,
                                 std::string failure) {
    // Polls `condition` until it holds, then calls `then`, or fails the run with `failure`. On
    // each tick the condition is checked before the deadline, so one that comes true just in time
    // still counts.
    const Millis deadline = clock.now() + timeout;
    ticker = clock.startPeriodic(kCheckInterval, [this, condition, deadline, then, failure] {
        if (condition()) {
            // The timer goes before `then` runs, because `then` may start the next wait in the
            // same member; a reset afterwards would cancel that new wait.
            ticker.reset();
            then();
        } else if (clock.now() >= deadline) {
            fail(failure);
        }
    });
}

void LiveCommand::World::start() {
    if (!link) {
        usage("this program has no link for --tcp or --serial");
        return;
    }
    connectDeadline = clock.now() + options.connectTimeout;
    // A link that never answers is as good as an unreachable device.
    waitFor([this] { return linkAnswered; }, options.connectTimeout, [] {}, "no answer from " + link->describe());
    // Started only after the wait above is in place. A setup may answer within this call, as the
    // simulator's does, and reached then puts its own wait into `ticker`; setting up the first
    // wait afterwards would overwrite it and the command would never go on.
    link->start(core, [this](const LinkSetup::Reached& result) {
        // Drops a second answer, and one that comes after the timeout has already ended the run.
        if (linkAnswered || done) return;
        linkAnswered = true;
        reached(result);
    });
}

// The supervisor connects only devices the scan list holds: a network device
// is listed once its first probe answered.
void LiveCommand::World::reached(const LinkSetup::Reached& result) {
    // An empty identifier means the device was not reached; `usage` then decides between the two
    // exit codes.
    if (result.physicalID.empty()) {
        if (result.usage)
            usage(result.error);
        else
            fail("cannot reach " + link->describe() + ": " + result.error);
        return;
    }
    physicalID = result.physicalID;
    // Cached before any connection is requested, so the password is in the store by the time the
    // session can ask for it.
    if (options.password) core.storageEngine().cachePassword(physicalID, *options.password);
    auto& scan = core.scanDevices();
    // Two waits, one inside the other: first for the device to appear in the scan list, then, once
    // the connection is requested, for its browse. The second call of remaining() runs only when
    // the first wait is over, so both draw on the same deadline.
    waitFor([this, &scan] { return scan.findDevice(physicalID) != nullptr; }, remaining(),
            [this] {
                core.connectionSupervisor().requestConnection(physicalID);
                auto& devices = core.connectionSet();
                waitFor([this, &devices] { return devices.isBrowsed(physicalID); }, remaining(),
                        [this] { connected(); }, "could not connect to " + link->describe() + " (" + physicalID + ")");
            },
            link->describe() + " (" + physicalID + ") does not answer");
}

void LiveCommand::World::connected() {
    auto& devices = core.connectionSet();
    if (options.command == "browse") {
        // The structure is there even before a protected device accepts the password.
        if (auto* device = devices.getDevice(physicalID); device && device->nodesSystem) {
            for (const auto& n : device->nodesSystem->allNodes) out << nodeLine(*n) << '\n';
        }
        finish(kExitDone);
        return;
    }
    // The watch on the link begins only here, with the device browsed. Before that isBrowsed is
    // false anyway, and any change in the device set would be taken for a lost link.
    watchLink(linkLost(""));
    // This wait has its own limit of 4 s and does not draw on the connect timeout. When it runs
    // out, the message depends on whether a password was given at all.
    waitFor([this, &devices] { return devices.isSecure(physicalID); }, kSecureTimeout, [this] { secured(); },
            options.password ? "the device refused the password"
                             : "the device is protected: give --password-file, --ask-password or --password");
}

void LiveCommand::World::secured() {
    const auto& command = options.command;
    // These follow the link themselves and say what it cost them.
    if (command == "watch" || command == "firmware" || command == "roast-log" || isElementCommand(command))
        linkWatch.reset();
    if (command == "watch") {
        watch();
        return;
    }
    if (command == "firmware") {
        updateFirmware();
        return;
    }
    if (command == "set-password") {
        setPassword();
        return;
    }
    if (command == "roast-log") {
        recordRoast();
        return;
    }
    if (isElementCommand(command)) {
        // The element command gets finish as its way to end, so it closes the run and sets the
        // exit code like the commands handled here.
        runElementCommand(ElementCommandSetup{core.connectionSet(), clock, physicalID, command, options.arguments,
                                              options.outFolder, out, err, options.progressBar, options.replace,
                                              elementTools.converters, elementTools.wavEncoder,
                                              [this](int code) { finish(code); }});
        return;
    }
    // Only get, set and trigger come this far, and parseLiveArguments has made sure that each has
    // a path.
    const auto& path = options.arguments.front();
    Node* target = node(path);
    if (!target) {
        usage("no node " + path + " on " + physicalID);
        return;
    }
    if (command == "get") {
        // Prints the value the tree holds now; get sends no read of its own.
        out << nodeLine(*target) << '\n';
        finish(kExitDone);
    } else if (command == "trigger") {
        if (!dynamic_cast<NodeAction*>(target)) {
            usage(path + " is not an action");
            return;
        }
        nodeActionTrigger(core.connectionSet(), physicalID, path);
        afterExchange(path, "trigger");
    } else {
        runWrite(*target);
    }
}

// Picks the way of sending by the type of the node. Text that does not suit the type ends in a
// usage error before anything is sent for it; otherwise all branches meet in afterExchange, which
// waits for the device. The first matching cast decides, so a node class derived from another one
// tested here has to be tested before it.
void LiveCommand::World::runWrite(Node& target) {
    auto& devices = core.connectionSet();
    const auto& path = options.arguments[0];
    const auto& text = options.arguments[1];
    // A node whose state is unknown counts as writable; the device then has the last word.
    if (devices.nodeIsReadOnly(physicalID, path).value_or(false)) {
        usage(path + " is read-only");
        return;
    }
    if (auto* f = dynamic_cast<NodeFloat*>(&target)) {
        // No transmit call follows, unlike in the other branches: stringToValue is handed the
        // device set itself, and false means it did not accept the text.
        if (!f->stringToValue(devices, text)) {
            usage("not a value for " + path + ": " + text);
            return;
        }
    } else if (auto* e = dynamic_cast<NodeEnum*>(&target)) {
        if (!e->hasOption(text)) {
            std::string choices;
            // Joins the options for the message, as in "OFF, HEATING"; the first gets no comma
            // before it.
            for (const auto& option : e->options) choices += (choices.empty() ? "" : ", ") + option;
            usage(text + " is not an option of " + path + " (" + choices + ")");
            return;
        }
        nodeEnumTransmitData(devices, physicalID, path, text);
    } else if (dynamic_cast<NodeItem*>(&target)) {
        nodeItemTransmitData(devices, physicalID, path, text);
    } else if (auto* p = dynamic_cast<NodeParList*>(&target)) {
        // This local `options` hides the member of the same name until the end of the branch.
        const auto options = p->getAllOptions();
        if (std::find(options.begin(), options.end(), text) == options.end()) {
            usage(text + " is not an element of the list of " + path);
            return;
        }
        nodeParListTransmitData(devices, physicalID, path, text);
    } else if (dynamic_cast<NodeControl*>(&target)) {
        // Text must carry its JSON quotes to be accepted: 5, true and "abc" in quotes are values,
        // a bare abc is not.
        const auto value = parseJson(text);
        if (value.is_discarded()) {
            usage("a control takes a JSON value, not " + text);
            return;
        }
        nodeControlTransmitData(devices, physicalID, path, value);
    } else if (dynamic_cast<NodeArray*>(&target)) {
        bool ok = false;
        // One bad element refuses the whole array, so no partly read list is sent.
        const auto numbers = parseNumbers(text, ok);
        if (!ok) {
            usage("an array takes numbers, as [1,2.5] or 1,2.5, not " + text);
            return;
        }
        nodeArrayTransmitData(devices, physicalID, path, numbers, nullptr);
    } else if (dynamic_cast<NodeAction*>(&target)) {
        usage(path + " is an action: use trigger");
        return;
    } else {
        usage(path + " cannot be set (a " + std::string(target.typeKeyword()) + ")");
        return;
    }
    afterExchange(path, "write");
}

// Messages go out in order: once a read queued behind the write has its
// answer, the write has been answered too, and the node holds what the device
// made of it.
void LiveCommand::World::afterExchange(const std::string& path, const char* what) {
    auto& devices = core.connectionSet();
    // From here a lost link names what stayed unconfirmed, in place of the general message set by
    // connected.
    watchLink(linkLost(std::string("the ") + what + " was confirmed"));
    devices.transmitMessage(
        physicalID, "read " + path, true,
        [this, path](const std::string&) {
            // An answer alone is no success. If the device set no longer holds the device as
            // secure when the answer comes, the request counts as refused.
            if (!core.connectionSet().isSecure(physicalID)) {
                fail("the device refused the request");
                return;
            }
            // The node is looked up anew, as a browse in between may have replaced it. If it is
            // gone, nothing is printed, but the exchange still counts as done.
            if (Node* n = node(path)) out << nodeLine(*n) << '\n';
            finish(kExitDone);
        },
        [this, what](const std::string&) {
            // `what` is kept as a bare pointer until the answer comes, which holds only as long as
            // callers pass string literals.
            fail(std::string("the ") + what + " did not get through: the link failed");
        });
}

// Sends a firmware file as the device information panel does.
void LiveCommand::World::updateFirmware() {
    auto& devices = core.connectionSet();
    // The value of this node goes to readFirmwareFile with the size limit; a missing node is
    // passed on as an empty text. If the node is missing or empty and the file is turned down, a
    // line about the device comes before the message about the file.
    const auto* upd = dynamic_cast<NodeItem*>(node("root\\sys\\_upd"));
    const auto file =
        readFirmwareFile(options.arguments[0], upd ? upd->value : std::string(), FWUpdateHandler::kMaxFirmwareBytes);
    if (!file.bytes) {
        if (!upd || upd->value.empty()) err << "ferloctl: the device takes no firmware update\n";
        usage(file.message);
        return;
    }
    // A member, as the update goes on long after this function has returned and both callbacks
    // belong to it.
    firmwareUpdates = std::make_unique<FirmwareUpdates>(devices);
    auto* handler = firmwareUpdates->getFWUpdateHandler(physicalID);
    const bool bar = options.progressBar;
    handler->startFWUpdate(
        physicalID, file.name, *file.bytes,
        [this, bar](double progress) {
            if (!bar) return;
            // Thirty cells, rounded to the nearest: a progress of 0.5 fills 15 and shows 50%, 0.25
            // fills 8 and shows 25%. Progress has to stay within 0 to 1, since the blanks are
            // counted as 30 minus the filled cells. The leading CR draws each state over the last.
            const int filled = static_cast<int>(progress * 30 + 0.5);
            err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                << std::string(static_cast<std::size_t>(30 - filled), ' ') << "] "
                << static_cast<int>(progress * 100 + 0.5) << "% firmware" << std::flush;
        },
        [this, bar, handler](FWUpdateResult result) {
            // Ends the line of the bar, so that the result or the error starts on a line of its
            // own.
            if (bar) err << '\n';
            if (result == FWUpdateResult::success) {
                out << kFirmwareUpdateDone << '\n';
                finish(kExitDone);
                return;
            }
            fail(std::string(kFirmwareUpdateError) + " (" + handler->lastError + ")");
        });
}

// Sets a new lock password; the store keeps it, and the device must answer
// under it before this counts as done.
void LiveCommand::World::setPassword() {
    // A missing new password and one that breaks the ASCII rule are both refused before anything
    // is sent, so the old password stays in force.
    if (!options.newPassword) {
        usage("set-password needs the new password (from a terminal, or --new-password-file)");
        return;
    }
    if (!passwordKeepsAsciiRule(*options.newPassword)) {
        usage("Non \"American Standard\" characters are not allowed. Use only letters, numbers and common symbols.");
        return;
    }
    watchLink(linkLost("the new password was confirmed"));
    // Done in two steps: the write has to succeed, and then a read has to be answered with the
    // device still secure. Only the second shows that the new password works.
    changeDevicePassword(core.connectionSet(), core.storageEngine(), physicalID, *options.newPassword, [this](bool ok) {
        if (!ok) {
            // A link that closed fails the write before the device set hears of it.
            fail(core.connectionSet().isBrowsed(physicalID) ? "the device did not take the new password"
                                                            : linkLostMessage);
            return;
        }
        // The name is read only to get an answer; its text is not used. What counts is whether the
        // device is still secure when it comes.
        core.connectionSet().transmitMessage(
            physicalID, "read root\\sys\\_name", true,
            [this](const std::string&) {
                if (!core.connectionSet().isSecure(physicalID)) {
                    fail("the device does not answer under the new password");
                    return;
                }
                out << "the lock password is set\n";
                finish(kExitDone);
            },
            [this](const std::string&) { fail("the link failed after the password write"); });
    });
}

void LiveCommand::World::watch() {
    // All paths are looked up before the first subscription is made, so an unknown one ends the
    // command before any change has been printed.
    std::vector<Node*> watched;
    if (options.arguments.empty()) {
        for (const auto& n : core.connectionSet().getDevice(physicalID)->nodesSystem->allNodes)
            watched.push_back(n.get());
    } else {
        for (const auto& path : options.arguments) {
            Node* n = node(path);
            if (!n) {
                usage("no node " + path + " on " + physicalID);
                return;
            }
            watched.push_back(n);
        }
    }
    // Nodes are looked up again at every change: a new browse replaces them.
    for (Node* n : watched) {
        subscriptions.push_back(n->subscribe([this, path = n->getPath()] {
            Node* current = node(path);
            // A node missing from the current tree prints nothing for this change, and watching
            // goes on.
            if (!current) return;
            out << nodeValueLine(*current) << '\n';
            flushPending = true;
        }));
    }
    auto& devices = core.connectionSet();
    // Without --seconds the limit is 2^50 ms, over 35,000 years, so in practice only a lost link
    // ends the watch from here. The time counts from this point, not from the start of the
    // program, and is compared as elapsed time, so the huge limit is never added to the clock.
    const Millis limit = options.watchFor.value_or(Millis{1} << 50);
    const Millis started = clock.now();
    ticker = clock.startPeriodic(kWatchInterval, [this, &devices, limit, started] {
        // The changes of the last answers go out together, at most 100 ms late.
        if (flushPending) {
            // The flush comes ahead of the two endings below, so the last changes are out before
            // the run finishes in the same tick.
            flushPending = false;
            out << std::flush;
        }
        // Checked before the time limit: if both apply in one tick, the lost link is reported and
        // the command fails.
        if (!devices.isBrowsed(physicalID)) {
            fail("the link to the device was lost");
        } else if (clock.now() - started >= limit) {
            finish(kExitDone);
        }
    });
}

// Waits for the next charge (or starts the roaster), records the roast until
// cooling ends, and leaves its CSV and chart in the --out folder.
void LiveCommand::World::recordRoast() {
    auto& devices = core.connectionSet();
    const auto* device = devices.getDevice(physicalID);
    const std::string module = device && device->nodesSystem ? findRoasterModule(*device->nodesSystem) : "";
    if (module.empty()) {
        usage(physicalID + " has no roaster");
        return;
    }
    // A member, because the recorder opens its file through it later, long after this function has
    // returned.
    roastFolder = std::make_unique<RoastFolder>(options.outFolder);
    RoastRecorder::Callbacks callbacks;
    callbacks.started = [this](const std::string& path) { err << "recording the roast into " << path << std::endl; };
    // The deferred call copies its arguments: the references are good only during the recorder's
    // callback, and roastRecorded runs after it.
    callbacks.finished = [this](const RoastRecord& record, const std::string& path, const std::string& problem) {
        // The recorder calls from inside its tick: it may not go away there.
        clock.callLater(0, [this, record, path, problem] { roastRecorded(record, path, problem); });
    };
    callbacks.notRecorded = [this](const std::string& error) {
        clock.callLater(0, [this, error] { fail("the roast cannot be recorded: " + error); });
    };
    callbacks.linkChanged = [this](bool away) {
        err << (away ? "the link to the roaster is lost: the roast is recorded on when it is back"
                     : "the link to the roaster is back: recording on")
            << std::endl;
    };
    // The recorder is in place before the phase is looked at and the pre-heat is sent, so a charge
    // that follows finds it ready. It reaches the device only through the snapshot function, which
    // asks the device set anew each time.
    roastRecorder = std::make_unique<RoastRecorder>(
        clock, [this, module] { return readBrowsedRoastSnapshot(core.connectionSet(), physicalID, module); },
        [this](std::string& error) { return roastFolder->open(error); }, callbacks);

    const auto* phase = dynamic_cast<const NodeEnum*>(node(module + "\\phase"));
    // Without a phase node this stays empty, which leads to plain waiting, even with --start.
    const std::string now = phase ? phase->getActualValue() : "";
    watchRoastLink();
    // The pre-heat is written only from OFF or COOLING. With --start on a roaster that is already
    // HEATING or LOADING nothing is sent and the command waits for the charge; during ROASTING it
    // waits for the roast after this one.
    if (options.startRoast && (now == "OFF" || now == "COOLING")) {
        preheatDeadline = clock.startSingleShot(kPreheatTimeout, [this, module] {
            // Looked up again at the deadline, so that the message names the phase of that moment.
            const auto* phase = dynamic_cast<const NodeEnum*>(node(module + "\\phase"));
            fail("the roaster did not take the pre-heat within " + std::to_string(kPreheatTimeout / 1000) +
                 " s (its phase is " + (phase ? phase->value : std::string("unknown")) + "); nothing was recorded");
        });
        startPreheat(module);
    } else if (now == "ROASTING") {
        err << "a roast is running: waiting for the next one" << std::endl;
    } else {
        err << "waiting for the next roast" << std::endl;
    }
}

// Between roasts a lost link is waited for as long as a roast's would be: a
// roast charged while it was away is still recorded when it is back.
void LiveCommand::World::watchRoastLink() {
    auto& devices = core.connectionSet();
    ticker = clock.startPeriodic(kWatchInterval, [this, &devices] {
        // True only between roasts. While a roast is being recorded the recorder handles a lost
        // link itself, through its linkChanged callback.
        const bool waiting = !devices.isBrowsed(physicalID) && !(roastRecorder && roastRecorder->recording());
        if (!waiting) {
            // The link being back, or a roast being recorded, clears the time, so each outage gets
            // the full kGiveUpAfter and its own message.
            idleLinkLostAt.reset();
            return;
        }
        if (!idleLinkLostAt) {
            idleLinkLostAt = clock.now();
            err << "the link to the roaster is lost: waiting for it to come back" << std::endl;
        } else if (clock.now() - *idleLinkLostAt >= RoastRecorder::kGiveUpAfter) {
            fail("the link to the device was lost");
        }
    });
}

// The pre-heat has begun only when the roaster says its phase is HEATING (or
// already past it): a write it refused, or one lost with the session, starts
// nothing, and the recorder would wait for a charge that never comes. The
// phase is read back after each write, and the write tried again until the
// deadline.
void LiveCommand::World::startPreheat(const std::string& module) {
    auto& devices = core.connectionSet();
    const std::string path = module + "\\phase";
    // The write and the read go out in this order, so the answer to the read shows the phase after
    // the device has dealt with the write.
    nodeEnumTransmitData(devices, physicalID, path, "HEATING");
    devices.transmitMessage(physicalID, "read " + path, true,
                            [this, module, path](const std::string&) {
                                // This answer may come after the deadline has ended the run; then
                                // there is nothing left to confirm or repeat.
                                if (done || !preheatDeadline) return;
                                const auto* phase = dynamic_cast<const NodeEnum*>(node(path));
                                // The device's value, not the candidate the write left for the screens.
                                const std::string now = phase ? phase->value : "";
                                if (now == "HEATING" || now == "LOADING" || now == "ROASTING") {
                                    // Stops the deadline, which would otherwise fail a run whose
                                    // pre-heat has been taken. From here the recorder alone
                                    // decides when the roast is over.
                                    preheatDeadline.reset();
                                    err << "pre-heating; the roast is recorded from the charge" << std::endl;
                                    return;
                                }
                                // Each unconfirmed answer sets up the next try 1 s later. With a
                                // deadline of 10 s that makes about ten writes at most.
                                preheatRetry = clock.startSingleShot(kPreheatRetryInterval,
                                                                     [this, module] { startPreheat(module); });
                            },
                            {});
}

void LiveCommand::World::roastRecorded(const RoastRecord& record, const std::string& csvPath,
                                       const std::string& problem) {
    // The recorder has done its work and can go, as this runs from the clock and not from inside
    // its tick.
    roastRecorder.reset();
    // Read once from the device's unit setting and used for both the summary and the chart, so the
    // two agree.
    const bool fahrenheit =
        unitIsFahrenheit(temperatureUnitOf(getTemperatureUnitNode(core.connectionSet(), physicalID)));
    // The summary and the chart's messages go to the error stream; the output stream gets only the
    // path of the CSV, so a script can read it directly.
    for (const auto& line : roastSummaryLines(summarizeRoast(record), fahrenheit)) err << line << '\n';
    if (elementTools.drawRoastChart) {
        // Relies on csvPath ending in an extension of four characters: "a/roast.csv" has 11, the
        // first 7 are kept, and the chart becomes "a/roast.png".
        std::string pngPath = csvPath.substr(0, csvPath.size() - 4) + ".png";
        std::string error;
        // A chart that cannot be drawn is only reported; the exit code does not depend on it.
        if (elementTools.drawRoastChart(record, fahrenheit, pngPath, error))
            err << "chart: " << pngPath << '\n';
        else
            err << "ferloctl: no chart: " << error << '\n';
    }
    out << csvPath << std::endl;
    // A problem still makes the command fail, although the path of the CSV has been printed by
    // then.
    if (problem.empty())
        finish(kExitDone);
    else
        fail(problem);
}

// Only builds the World; nothing is sent before start is called. The clock and both streams are
// kept as references and have to outlive this object.
LiveCommand::LiveCommand(Clock& clock, CredentialStore& credentials, LiveOptions options, std::string programFolder,
                         std::ostream& out, std::ostream& err, Finished finished, std::unique_ptr<LinkSetup> link,
                         ElementTools elementTools)
    : world_(std::make_unique<World>(clock, credentials, std::move(options), std::move(programFolder), out, err,
                                     std::move(finished), std::move(link), std::move(elementTools))) {}

// Defaulted here, where World is a complete type, because the unique_ptr needs the full definition
// to delete it.
LiveCommand::~LiveCommand() = default;

void LiveCommand::start() { world_->start(); }

}  // namespace ferlo
