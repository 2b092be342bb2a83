/*
 * Covers the live commands from their words to their exit code. The first tests check argument
 * parsing and the search for the command word. The others use the LiveRun fixture, which feeds
 * parsed options to a LiveCommand, moves a virtual clock until an exit code arrives, and leaves
 * the printed text in out and err. A test may set makeLink to put its own link under the command,
 * which is how refused writes and slow or silent devices are played.
 */
#include "cli/live_command.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "cli/cli_io.h"
#include "devsim/bundled_fixtures.h"
#include "devsim/device_simulator.h"
#include "session/application_core.h"
#include "session/credential_store.h"
#include "session/in_memory_link.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace ferlo {
namespace {

TEST(LiveArguments, OptionsValuesAndUsageErrors) {
    // The value -3.25 starts with a dash but stays a plain argument, and the timeout given as 2
    // seconds is stored as 2000 milliseconds.
    auto parsed = parseLiveArguments("set", {"root\\app\\volume", "-3.25", "--sim", "amp", "--timeout", "2"});
    ASSERT_TRUE(std::holds_alternative<LiveOptions>(parsed));
    const auto& options = std::get<LiveOptions>(parsed);
    EXPECT_EQ(options.arguments, (std::vector<std::string>{"root\\app\\volume", "-3.25"}));
    EXPECT_EQ(options.sim, "amp");
    EXPECT_EQ(options.connectTimeout, 2000);

    struct Case {
        const char* command;
        std::vector<std::string> arguments;
        const char* error;
    };
    // Rows for one rule vary how it is broken: no link at all, two links in either pairing, or the
    // two password options in either order. The texts are compared in full, so rewording a message
    // means changing its row here.
    const Case cases[] = {
        {"get", {"root\\x"}, "one link is needed: --sim FIXTURE, --tcp HOST:PORT or --serial PORT"},
        {"get",
         {"root\\x", "--sim", "amp", "--tcp", "10.0.0.5:80"},
         "one link is needed: --sim FIXTURE, --tcp HOST:PORT or --serial PORT"},
        {"get",
         {"root\\x", "--tcp", "10.0.0.5:80", "--serial", "/dev/ttyUSB0"},
         "one link is needed: --sim FIXTURE, --tcp HOST:PORT or --serial PORT"},
        {"get", {"root\\x", "--tcp"}, "--tcp needs a HOST:PORT"},
        {"get", {"root\\x", "--serial"}, "--serial needs a PORT"},
        {"get", {"root\\x", "--tcp", "10.0.0.5:80", "--sim-password", "a"}, "--sim-password goes with --sim"},
        {"get", {"root\\x", "--sim"}, "--sim needs a FIXTURE (amp, roaster or a file)"},
        {"get", {"--sim", "amp"}, "get needs exactly one PATH"},
        {"set", {"root\\x", "--sim", "amp"}, "set needs a PATH and a VALUE"},
        {"browse", {"--sim", "amp", "--bogus"}, "unknown option: --bogus"},
        {"get", {"root\\x", "--sim", "amp", "--seconds", "3"}, "--seconds goes with watch"},
        {"watch", {"--sim", "amp", "--seconds", "soon"}, "--seconds needs a number of seconds, not soon"},
        {"get",
         {"root\\x", "--sim", "amp", "--password", "a", "--ask-password"},
         "give the password one way: --password, --password-file or --ask-password"},
        {"get",
         {"root\\x", "--sim", "amp", "--password-file", "f", "--password", "a"},
         "give the password one way: --password, --password-file or --ask-password"},
        {"get", {"root\\x", "--sim", "amp", "--password-file"}, "--password-file needs a FILE"},
    };
    for (const auto& c : cases) {
        auto result = parseLiveArguments(c.command, c.arguments);
        // The result holds either options or an error text. Stopping here keeps std::get below
        // from throwing when a row parses after all.
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.error;
        EXPECT_EQ(std::get<std::string>(result), c.error);
    }
}

TEST(CommandLine, OptionsGoBeforeOrAfterTheCommand) {
    struct Case {
        std::vector<std::string> words;
        std::string command;
        std::vector<std::string> arguments;
        std::string error;
    };
    // Finding the command depends on knowing which options take a value: --tcp swallows h:1, while
    // --verbose takes nothing, so the word after it is the command. The remaining words keep their
    // order, with the command taken out.
    const Case cases[] = {
        {{"get", "root\\x", "--tcp", "h:1"}, "get", {"root\\x", "--tcp", "h:1"}, ""},
        {{"--tcp", "h:1", "get", "root\\x"}, "get", {"--tcp", "h:1", "root\\x"}, ""},
        {{"--serial", "/dev/x", "--verbose", "set", "root\\v", "-3"},
         "set",
         {"--serial", "/dev/x", "--verbose", "root\\v", "-3"},
         ""},
        // An option's value is never the command, whatever it looks like.
        {{"--sim", "get", "browse"}, "browse", {"--sim", "get"}, ""},
        {{"--seconds", "2", "discover"}, "discover", {"--seconds", "2"}, ""},
        {{"--bogus", "get"}, "", {}, "unknown option: --bogus"},
        {{"--tcp", "h:1"}, "", {"--tcp", "h:1"}, "a command is needed"},
        {{}, "", {}, "a command is needed"},
    };
    for (const auto& c : cases) {
        const auto split = splitCommandLine(c.words);
        EXPECT_EQ(split.error, c.error);
        // Rows that expect an error are judged by the message alone; their command and arguments
        // are not compared.
        if (!c.error.empty()) continue;
        EXPECT_EQ(split.command, c.command);
        EXPECT_EQ(split.arguments, c.arguments);
    }
}

// Counts line ends, so a last line without one would not be counted.
long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// One ferloctl run against the in-process simulator, in virtual time.
class LiveRun : public ::testing::Test {
protected:
    // Returns the command's exit code. The result is -1 when the arguments do not parse, which
    // also fails the test, and when no exit code arrives within limit milliseconds of virtual
    // time.
    int run(const std::string& command, std::vector<std::string> arguments, Millis limit = 30'000) {
        // Points the store at the test's temporary folder. Runs within one test share that folder,
        // as they share the credentials and the clock.
        arguments.insert(arguments.end(), {"--store-dir", folder.string()});
        auto parsed = parseLiveArguments(command, arguments);
        if (auto* error = std::get_if<std::string>(&parsed)) {
            ADD_FAILURE() << *error;
            return -1;
        }
        // Both streams are emptied first, so a test that searches them after a run sees the output
        // of that run only.
        out.str("");
        err.str("");
        // Declared before live because the exit callback writes to it by reference, so it has to
        // outlive the command.
        std::optional<int> code;
        LiveCommand live(
            clock, credentials, std::get<LiveOptions>(parsed), "", out, err, [&](int c) { code = c; },
            makeLink ? makeLink() : nullptr);
        live.start();
        // If start() already delivered a code, no time passes. Otherwise time moves in steps of 20
        // ms, so a run can be seen to end up to 20 ms after it really did.
        for (Millis waited = 0; !code && waited < limit; waited += 20) clock.advance(20);
        return code.value_or(-1);
    }

    // The clock is never set back between runs of one test, so a duration has to be measured from
    // a reading taken just before the run.
    VirtualClock clock;
    InMemoryCredentialStore credentials;
    testing::CapturedLog log;  // keeps the application's log out of the test output
    testing::TemporaryFolder temporary{"ferloctl-test"};
    // Initialised from temporary, so it has to stay declared below it.
    const std::filesystem::path& folder = temporary.path();
    std::ostringstream out, err;
    std::function<std::unique_ptr<LinkSetup>()> makeLink;  // none: the simulator of --sim
};

TEST_F(LiveRun, GetBrowseAndSetGoThroughTheApplicationsRules) {
    EXPECT_EQ(run("get", {"root\\sys\\_name", "--sim", "amp"}), kExitDone);
    EXPECT_NE(out.str().find(R"("path":"root\\sys\\_name","type":"item")"), std::string::npos) << out.str();

    EXPECT_EQ(run("browse", {"--sim", "roaster"}), kExitDone);
    EXPECT_GT(lineCount(out.str()), 50);

    // Clamped by the float's own rule, then shown as the device answered.
    EXPECT_EQ(run("set", {"root\\app\\volume", "40dB", "--sim", "amp"}), kExitDone);
    // The requested 40 dB comes back as 6.0. The comma in the search text ends the number, so a
    // longer one such as 6.05 would not match.
    EXPECT_NE(out.str().find(R"("value":6.0,)"), std::string::npos) << out.str();
    EXPECT_EQ(run("set", {"root\\app\\volume", "-3.25", "--sim", "amp"}), kExitDone);
    EXPECT_NE(out.str().find(R"("value":-3.25,)"), std::string::npos) << out.str();
    EXPECT_EQ(run("trigger", {"root\\app\\tools\\looper\\rec", "--sim", "amp"}), kExitDone);
}

TEST_F(LiveRun, BadRequestsAreUsageErrors) {
    struct Case {
        const char* command;
        std::vector<std::string> arguments;
        const char* message;
    };
    // These arguments all parse; the mistake shows only when LiveCommand deals with the device or
    // its fixture. The run still ends with the usage exit code, and the reason is on the error
    // stream.
    const Case cases[] = {
        {"get", {"root\\nothing", "--sim", "amp"}, "no node root\\nothing"},
        {"set",
         {"root\\app\\on_off", "MAYBE", "--sim", "amp"},
         "MAYBE is not an option of root\\app\\on_off (ON, OFF)"},
        {"set", {"root\\sys\\_meters\\_inL", "1.0", "--sim", "amp"}, "is read-only"},
        {"set", {"root\\app\\volume", "loud", "--sim", "amp"}, "not a value for root\\app\\volume: loud"},
        {"trigger", {"root\\app\\volume", "--sim", "amp"}, "is not an action"},
        {"get", {"root", "--sim", "/nonexistent/device.browse"}, "no device in /nonexistent/device.browse"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.command, c.arguments), kExitUsage) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(LiveRun, ProtectedDeviceNeedsTheRightPassword) {
    // The --sim-password option protects the simulated device, while --password is what the user
    // offers. A missing or wrong password counts as a device failure, not as a usage error,
    // because the request itself is well formed.
    EXPECT_EQ(run("get", {"root\\app\\volume", "--sim", "amp", "--sim-password", "s3cret"}), kExitDeviceFailed);
    EXPECT_NE(err.str().find("the device is protected: give --password"), std::string::npos);
    EXPECT_EQ(
        run("set", {"root\\app\\volume", "1.5", "--sim", "amp", "--sim-password", "s3cret", "--password", "nope"}),
        kExitDeviceFailed);
    EXPECT_NE(err.str().find("the device refused the password"), std::string::npos);
    EXPECT_EQ(
        run("set", {"root\\app\\volume", "1.5", "--sim", "amp", "--sim-password", "s3cret", "--password", "s3cret"}),
        kExitDone);
    EXPECT_NE(out.str().find(R"("value":1.5,)"), std::string::npos) << out.str();
    // The structure is there before the password is: browse works without it.
    EXPECT_EQ(run("browse", {"--sim", "amp", "--sim-password", "s3cret"}), kExitDone);
}

TEST_F(LiveRun, WatchPrintsChangesUntilItsTimeIsUp) {
    EXPECT_EQ(run("watch", {"root\\sys\\_meters\\_inL", "--sim", "amp", "--seconds", "2"}), kExitDone);
    const auto lines = lineCount(out.str());
    // More than two lines in two seconds shows that changes keep being printed, not just the first
    // value.
    EXPECT_GT(lines, 2) << out.str();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the meter's line.
    EXPECT_EQ(out.str().rfind(R"({"path":"root\\sys\\_meters\\_inL","value":)", 0), 0u) << out.str();
}

// --start writes the pre-heat and says so only once the roaster's phase reads
// HEATING; a roaster that does not take it ends the run within a bounded time.
TEST_F(LiveRun, RoastLogStartsOnlyWhenThePreheatIsTaken) {
    struct Case {
        const char* name;
        std::vector<std::string> refusedWrites;
        int exitCode;  // -1: still recording when the test stops waiting
        const char* told;
        const char* notTold;
    };
    const Case cases[] = {
        {"taken", {}, -1, "pre-heating; the roast is recorded from the charge", "did not take"},
        {"refused",
         {"root\\app\\roaster\\phase"},
         kExitDeviceFailed,
         "ferloctl: the roaster did not take the pre-heat within 10 s (its phase is OFF); nothing was recorded",
         "pre-heating"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The --tcp option below satisfies the parser's demand for one link, but the link itself
        // comes from this hook. It is set anew for each row, with the paths whose writes the
        // simulator is to refuse.
        makeLink = [&] { return makeSimulatorLinkSetup(clock, "roaster", "", "", c.refusedWrites); };
        const Millis started = clock.now();
        // The limit of 15 s lies above the 10 s the command waits for the phase, so the refused
        // row has time to end by itself. The taken row goes on recording and uses up the whole
        // limit, which gives -1.
        EXPECT_EQ(run("roast-log", {"--tcp", "sim:1", "--out", (folder / "roasts").string(), "--start"}, 15'000),
                  c.exitCode);
        EXPECT_NE(err.str().find(c.told), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find(c.notTold), std::string::npos) << err.str();
        // Only a run that ended by itself has a duration worth checking. The bound leaves 2 s
        // beyond the 10 s named in the message.
        if (c.exitCode != -1) {
            EXPECT_LE(clock.now() - started, 12'000);
        }
    }
}

// A link like the network one, in virtual time: the amplifier answers at its
// address after `answerAfter` (never when none), and its probe lists it in the
// scan list `listedAfter` later (never when none).
class ScriptedLinkSetup final : public LinkSetup {
public:
    // A non-empty error makes the answer a failure, and listedAfter is then ignored.
    struct Script {
        std::optional<Millis> answerAfter;
        std::string error;
        std::optional<Millis> listedAfter;
    };
    ScriptedLinkSetup(Clock& clock, Script script) : clock_(clock), script_(std::move(script)) {}

    // Builds the simulated amplifier and an empty link, hands the link to the core, and leaves the
    // rest to timers. Nothing is reported through done before this returns.
    void start(ApplicationCore& core, Done done) override {
        simulator_ = DeviceSimulator::fromFile(bundledFixturePath("amp", ""), clock_, SimulatorOptions{});
        deviceEnd_ = std::make_unique<InMemoryDeviceEnd>(clock_, simulator_);
        auto link = std::make_unique<InMemoryCommunicationInterface>(clock_, "Scripted", 2);
        // The core takes ownership of the interface below, so the plain pointer needed for listing
        // the device later has to be taken before the move.
        link_ = link.get();
        std::vector<std::unique_ptr<CommunicationInterface>> interfaces;
        interfaces.push_back(std::move(link));
        core.start(std::move(interfaces));
        // The core is already running by now, so a script without an answer leaves a started link
        // on which done is never called.
        if (!script_.answerAfter) return;
        // The callback holds a copy of done, which it needs after start() has returned, and a
        // plain this, so this object has to live until the timers have fired.
        clock_.callLater(*script_.answerAfter, [this, done] {
            if (!script_.error.empty()) {
                done(Reached{"", script_.error, false});
                return;
            }
            if (script_.listedAfter) {
                // The delay counts from the answer, not from the start: with 100 and 1500 the
                // device is listed 1600 ms after start().
                clock_.callLater(*script_.listedAfter,
                                 [this] { link_->addReachableDevice(physicalID_, "amp", "test:1", *deviceEnd_); });
            }
            // Reports success before the device is in the scan list, so the command has to wait
            // for the listing by itself.
            done(Reached{physicalID_, "", false});
        });
    }
    std::string describe() const override { return "the device at test:1"; }

private:
    Clock& clock_;
    Script script_;
    std::shared_ptr<DeviceSimulator> simulator_;
    // Kept as a member because the link is handed a reference to it when the device is listed.
    std::unique_ptr<InMemoryDeviceEnd> deviceEnd_;
    InMemoryCommunicationInterface* link_ = nullptr;
    // The hardware address the amplifier fixture's "_id" ends with.
    const std::string physicalID_ = "3C:71:BF:4A:2E:12";
};

TEST_F(LiveRun, DeviceOnALinkIsConnectedOnceListedOrFailsClearly) {
    struct Case {
        const char* name;
        ScriptedLinkSetup::Script script;
        int exitCode;
        const char* printed;  // on standard output when done, else on standard error
    };
    // Each script gives answerAfter, error and listedAfter in that order, and empty braces stand
    // for never.
    const Case cases[] = {
        {"listed a while after it answered", {100, "", 1500}, kExitDone, R"("path":"root\\sys\\_name")"},
        {"unreachable", {300, "unreachable", {}}, kExitDeviceFailed, "cannot reach the device at test:1: unreachable"},
        {"the link never answers", {{}, "", {}}, kExitDeviceFailed, "no answer from the device at test:1"},
        {"never listed", {100, "", {}}, kExitDeviceFailed, ") does not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeLink = [&] { return std::make_unique<ScriptedLinkSetup>(clock, c.script); };
        const Millis started = clock.now();
        EXPECT_EQ(run("get", {"root\\sys\\_name", "--tcp", "test:1", "--timeout", "3"}), c.exitCode);
        const auto& printed = c.exitCode == kExitDone ? out.str() : err.str();
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        // However it fails, it gives up within its --timeout.
        EXPECT_LE(clock.now() - started, 3000 + 40);
    }
}

}  // namespace
}  // namespace ferlo
