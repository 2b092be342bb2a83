// The application runs under the user's locale: Qt hands it to the C library
// at start-up. Numbers on the wire and in files must still carry a point, and
// keywords must upper-case the ASCII way, whatever the locale says.

#include "base/debug_log.h"
#include "base/virtual_clock.h"
#include "cli/cli_io.h"
#include "cli/live_command.h"
#include "recording_directory.h"
#include "session/credential_store.h"
#include "test_support.h"
#include "tree/node_control.h"
#include "tree/node_float.h"
#include "tree/nodes_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace ferlo {
namespace {

// Switches the whole process to a German or a Turkish locale, then passes numbers both ways: as
// text shown and typed, as JSON written to a device, and as command line arguments. SetUp keeps
// the name of the locale in force and TearDown puts it back, so tests that run later in the
// process are not affected. One test works on a recording device whose queue shows the exact text
// sent; the other runs a whole command against a simulated device in virtual time.
class UnderUserLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // setlocale may reuse the text it returns, so the name is copied before the next call. It
        // is also taken first because TearDown runs even when the assertion below fails.
        previous_ = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
            << GetParam() << " is missing: the build makes it under LOCPATH (" << (std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "unset")
            << ")";
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_P(UnderUserLocale, TheTreeWritesAndReadsNumbersWithAPoint) {
    testing::CapturedLog log;
    testing::RecordingDirectory devices;
    const std::string id = "AA:BB:CC:DD:EE:01";
    devices.addDevice(id, testing::rows({
                              R"(root:{"type":"item"})",
                              R"(root\volume:{"type":"float","value":-12.0,"min":-60.0,"max":6.0,"dec":1,"unit":"dB"})",
                              R"(root\temp:{"type":"float","value":100.0,"min":0.0,"max":300.0,"dec":1,"unit":"C"})",
                              R"(root\sys:{"type":"item"})",
                              R"(root\sys\temp_unit:{"type":"enum","options":["C","F"],"value":"F"})",
                              R"(root\sys\wifi:{"type":"item"})",
                              R"(root\sys\wifi\state:{"type":"item","value":"connecting"})",
                              R"(root\mctrl:{"type":"ctrl","value":0})",
                          }));
    auto& volume = *dynamic_cast<NodeFloat*>(devices.getNodeFromPath(id, "root\\volume"));
    auto& temperature = *dynamic_cast<NodeFloat*>(devices.getNodeFromPath(id, "root\\temp"));
    EXPECT_EQ(volume.toValueString(), "-12.0dB");
    // The device holds 100 C but temp_unit is F: 100 * 9 / 5 + 32 = 212. The literal is split
    // because the F would otherwise be read as part of the hex escape.
    EXPECT_EQ(temperature.toValueString(), "212.0\xC2\xB0" "F");

    struct Typed {
        NodeFloat& node;
        const char* text;
        std::optional<std::string> written;  // none: refused
    };
    // A typed value may carry its unit, and the write is in the unit the device holds: 212 F goes
    // back as (212 - 32) * 5 / 9 = 100 C.
    const Typed typed[] = {
        {volume, "-15.2422", R"(write root\volume:{"value":-15.242200})"},
        {volume, "2.5dB", R"(write root\volume:{"value":2.500000})"},
        {volume, "2,5", std::nullopt},  // shown with a point, so typed with one
        {temperature, "212\xC2\xB0" "f", R"(write root\temp:{"value":100.000000})"},
    };
    for (const auto& t : typed) {
        devices.queue.clear();
        EXPECT_EQ(t.node.stringToValue(devices, t.text), t.written.has_value()) << t.text;
        // A refused text must also send nothing, so the queue has to stay empty then.
        EXPECT_EQ(devices.texts(), t.written ? std::vector<std::string>{*t.written} : std::vector<std::string>{})
            << t.text;
    }

    devices.queue.clear();
    nodeControlTransmitData(devices, id, "root\\mctrl", Json::parse("[1,2.5,3]"));
    EXPECT_EQ(devices.texts(), std::vector<std::string>{R"(write root\mctrl:{"value":[1,2.5,3]})"});

    // Upper-cased as ASCII: a Turkish "i" would otherwise stay lower-case.
    EXPECT_EQ(getWifiState(devices, id), WiFiState::connecting);
}

// ferloctl set, end to end in virtual time: the typed value is parsed, sent,
// parsed by the simulated device and printed back.
TEST_P(UnderUserLocale, ACommandLineSetReachesTheDeviceAsTyped) {
    testing::CapturedLog log;
    testing::TemporaryFolder folder{"ferlo-locale"};
    VirtualClock clock;
    InMemoryCredentialStore credentials;
    // The rows are shared by the process: emptied here, so that the search at the end sees this
    // run's writes.
    debugRows().clear();
    auto parsed = parseLiveArguments(
        "set", {"root\\app\\chain\\drive\\gain", "2.5", "--sim", "amp", "--store-dir", folder.path().string(),
                "--timeout", "2.5"});
    // The error text is fetched only when the assertion fails; after a good parse std::get for the
    // string would throw.
    ASSERT_TRUE(std::holds_alternative<LiveOptions>(parsed)) << std::get<std::string>(parsed);
    // Seconds are typed and milliseconds kept. Under a decimal comma, strtod would stop at the
    // point and give 2000.
    EXPECT_EQ(std::get<LiveOptions>(parsed).connectTimeout, 2500);

    std::ostringstream out, err;
    std::optional<int> code;
    LiveCommand live(clock, credentials, std::get<LiveOptions>(parsed), "", out, err, [&](int c) { code = c; });
    live.start();
    // Ends as soon as the command reports its exit code, and after 20000 of virtual time at the
    // latest, so a command that hangs fails the test instead of blocking it.
    for (int i = 0; !code && i < 1000; ++i) clock.advance(20);
    EXPECT_EQ(code, kExitDone) << err.str();
    EXPECT_NE(out.str().find(R"("value":2.5,)"), std::string::npos) << out.str();
    const auto& rows = debugRows().rows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
        return row.find(R"(SENDING: write root\app\chain\drive\gain:{"value":2.500000})") != std::string::npos;
    }));
}

// Test names may hold letters, digits and underscores, not the point and hyphen of "de_DE.UTF-8",
// so the first two letters are used. A second locale of the same language would need a longer
// name.
INSTANTIATE_TEST_SUITE_P(Locales, UnderUserLocale, ::testing::Values("de_DE.UTF-8", "tr_TR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

}  // namespace
}  // namespace ferlo
