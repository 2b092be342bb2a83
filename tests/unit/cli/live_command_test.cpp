#include "cli/live_command.h"

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "cli/cli_io.h"
#include "session/credential_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace ferlo {
namespace {

TEST(LiveArguments, OptionsValuesAndUsageErrors) {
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
    const Case cases[] = {
        {"get", {"root\\x"}, "a link is needed: --sim FIXTURE"},
        {"get", {"root\\x", "--sim"}, "--sim needs a FIXTURE (amp, roaster or a file)"},
        {"get", {"--sim", "amp"}, "get needs exactly one PATH"},
        {"set", {"root\\x", "--sim", "amp"}, "set needs a PATH and a VALUE"},
        {"browse", {"--sim", "amp", "--bogus"}, "unknown option: --bogus"},
        {"get", {"root\\x", "--sim", "amp", "--seconds", "3"}, "--seconds goes with watch"},
        {"watch", {"--sim", "amp", "--seconds", "soon"}, "--seconds needs a number of seconds, not soon"},
    };
    for (const auto& c : cases) {
        auto result = parseLiveArguments(c.command, c.arguments);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.error;
        EXPECT_EQ(std::get<std::string>(result), c.error);
    }
}

long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// One ferloctl run against the in-process simulator, in virtual time.
class LiveRun : public ::testing::Test {
protected:

    int run(const std::string& command, std::vector<std::string> arguments, Millis limit = 30'000) {
        arguments.insert(arguments.end(), {"--store-dir", folder.string()});
        auto parsed = parseLiveArguments(command, arguments);
        if (auto* error = std::get_if<std::string>(&parsed)) {
            ADD_FAILURE() << *error;
            return -1;
        }
        out.str("");
        err.str("");
        std::optional<int> code;
        LiveCommand live(clock, credentials, std::get<LiveOptions>(parsed), "", out, err, [&](int c) { code = c; });
        live.start();
        for (Millis waited = 0; !code && waited < limit; waited += 20) clock.advance(20);
        return code.value_or(-1);
    }

    VirtualClock clock;
    InMemoryCredentialStore credentials;
    testing::CapturedLog log;  // keeps the application's log out of the test output
    testing::TemporaryFolder temporary{"ferloctl-test"};
    const std::filesystem::path& folder = temporary.path();
    std::ostringstream out, err;
};

TEST_F(LiveRun, GetBrowseAndSetGoThroughTheApplicationsRules) {
    EXPECT_EQ(run("get", {"root\\sys\\_name", "--sim", "amp"}), kExitDone);
    EXPECT_NE(out.str().find(R"("path":"root\\sys\\_name","type":"item")"), std::string::npos) << out.str();

    EXPECT_EQ(run("browse", {"--sim", "roaster"}), kExitDone);
    EXPECT_GT(lineCount(out.str()), 50);

    // Clamped by the float's own rule, then shown as the device answered.
    EXPECT_EQ(run("set", {"root\\app\\volume", "40dB", "--sim", "amp"}), kExitDone);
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
    const Case cases[] = {
        {"get", {"root\\nothing", "--sim", "amp"}, "no node root\\nothing"},
        {"set", {"root\\app\\on_off", "MAYBE", "--sim", "amp"}, "MAYBE is not an option of root\\app\\on_off (ON, OFF)"},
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
    EXPECT_EQ(run("get", {"root\\app\\volume", "--sim", "amp", "--sim-password", "s3cret"}), kExitDeviceFailed);
    EXPECT_NE(err.str().find("the device is protected: give --password"), std::string::npos);
    EXPECT_EQ(run("set", {"root\\app\\volume", "1.5", "--sim", "amp", "--sim-password", "s3cret", "--password", "nope"}),
              kExitDeviceFailed);
    EXPECT_NE(err.str().find("the device refused the password"), std::string::npos);
    EXPECT_EQ(run("set", {"root\\app\\volume", "1.5", "--sim", "amp", "--sim-password", "s3cret", "--password", "s3cret"}),
              kExitDone);
    EXPECT_NE(out.str().find(R"("value":1.5,)"), std::string::npos) << out.str();
    // The structure is there before the password is: browse works without it.
    EXPECT_EQ(run("browse", {"--sim", "amp", "--sim-password", "s3cret"}), kExitDone);
}

TEST_F(LiveRun, WatchPrintsChangesUntilItsTimeIsUp) {
    EXPECT_EQ(run("watch", {"root\\sys\\_meters\\_inL", "--sim", "amp", "--seconds", "2"}), kExitDone);
    const auto lines = lineCount(out.str());
    EXPECT_GT(lines, 2) << out.str();
    EXPECT_EQ(out.str().rfind(R"({"path":"root\\sys\\_meters\\_inL","value":)", 0), 0u) << out.str();
}

}  // namespace
}  // namespace ferlo
